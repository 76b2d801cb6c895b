#include "app/main_input.h"

// The month and year views do not answer the stylus, the keys or the
// day roll-over yet, nor switch between each other.
LRESULT OnTimer(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT OnPenDown(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT OnPenUp(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT OnPenMove(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT OnKeyDown(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT OnKeyUp(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT OnViewSwitch(HWND, WORD, LPARAM, WORD) { return 0; }
