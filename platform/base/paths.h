// Where the device keeps its files on the host. Device paths use
// backslashes; the device's root "\" is the device folder, which is also the
// program's folder.
#pragma once

#include <filesystem>

#include "platform/base/types.h"

namespace device {

// $PELLUCAN_HOME, else $XDG_DATA_HOME/pellucan, else ~/.local/share/pellucan.
// Created on first use.
std::filesystem::path DeviceFolder();
// $PELLUCAN_CALENDAR, else calendar/ in the device folder.
std::filesystem::path CalendarFolder();
// Whether the environment named the calendar's folder (PELLUCAN_CALENDAR).
bool CalendarFolderNamed();
// outbox/ in the device folder: beamed appointments.
std::filesystem::path OutboxFolder();
// $XDG_RUNTIME_DIR, else the device folder: the single-instance socket.
std::filesystem::path RuntimeFolder();

// Maps a device path ("\settings.vol", "\sub\x.bmp") into the device folder.
// A path that would leave the device folder (".." parts) maps to an empty
// path, which no file operation finds.
std::filesystem::path HostPath(LPCWSTR devicePath);

// Makes the file, empty and readable by its owner only (0600), unless it
// exists: for the device's files that hold what the calendar says.
void CreatePrivateFile(const std::filesystem::path& file);

// The program's path on the device: "\pellucan.exe".
constexpr const WCHAR* kProgramPath = u"\\pellucan.exe";

}  // namespace device

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
