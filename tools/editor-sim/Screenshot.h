// Saves what the screen shows in a rectangle as a 24-bit BMP file.
#pragma once

#include <windows.h>

#include <string>

namespace sim {

bool SaveScreenshot(const RECT& area, const std::wstring& path, std::wstring& error);

}  // namespace sim
