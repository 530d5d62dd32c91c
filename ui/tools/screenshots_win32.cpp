// ui_screenshots.exe <folder>: shows every dialog of both programs in a real Win32 window and
// saves what it draws, copied with BitBlt from the window's device context, as
// <folder>/windows-<name>.png. scripts/screenshots runs it under Wine.
#include "ui/framework/win32_window.h"
// After <windows.h> and its #undefs, so the dialog layer's members keep their names.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdio>
#include <vector>

#include "platform/system.h"
#include "ui/framework/dialog.h"
#include "ui/framework/program_setup.h"
#include "ui/tools/dialog_gallery.h"

namespace {

// Lets the window paint itself: its messages for a short while, then every part at once.
void LetPaint(HWND window) {
  const DWORD until = GetTickCount() + 200;
  MSG msg;
  while (GetTickCount() < until) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// The window, frame included, as RGB rows.
bool Capture(HWND window, const std::string& path) {
  RECT r;
  GetWindowRect(window, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return false;
  HDC source = GetWindowDC(window);
  HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const bool copied = BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY) != 0;
  GdiFlush();
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  const auto* bgra = static_cast<const unsigned char*>(bits);
  for (std::size_t i = 0; bgra && i < static_cast<std::size_t>(width) * height; ++i) {
    rgb[i * 3] = bgra[i * 4 + 2];
    rgb[i * 3 + 1] = bgra[i * 4 + 1];
    rgb[i * 3 + 2] = bgra[i * 4];
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, source);
  return copied && bgra && stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = tc::ConsoleArguments(argc, argv);
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: ui_screenshots <folder>\n");
    return 2;
  }
  const std::string folder = args[1];
  tc::EnableThreeDimensionalControls();
  return tc::SaveGalleryScreenshots(folder, "windows-", [](tc::CDialog& dialog, const std::string& path) {
    HWND window = dialog.Window();
    SetWindowPos(window, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    LetPaint(window);
    const bool saved = Capture(window, path);
    ShowWindow(window, SW_HIDE);
    return saved;
  });
}
