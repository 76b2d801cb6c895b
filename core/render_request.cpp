#include "core/render_request.h"

#include "core/app_state.h"

void RequestRepaint() {
    AppState.renderStatus = RenderRequested;
    SetEvent(AppState.renderEvent);
}
