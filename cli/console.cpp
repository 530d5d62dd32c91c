#include "cli/console.h"

#include <algorithm>
#include <cstdio>

namespace tc::cli {

namespace {
constexpr int kBarWidth = 40;
}

CConsole::CConsole(std::FILE* out, bool drawBar) : out_(out), barEnabled_(drawBar) {}

CConsole::~CConsole() { EndBar(); }

void CConsole::ShowMessage(const std::string& text) {
  EndBar();
  std::fputs(text.c_str(), out_);
  // A text that already ends its line gets no extra blank line.
  if (text.empty() || text.back() != '\n') std::fputc('\n', out_);
  std::fflush(out_);
}

void CConsole::SetRange(int count) {
  range_ = std::max(count, 0);
  position_ = 0;
  DrawBar();
}

void CConsole::Advance(int n) {
  // The bar clamps at its end: the steps may add up to more than the range.
  position_ = std::min(position_ + n, range_);
  DrawBar();
}

void CConsole::SetStatus(const std::string& text) {
  status_ = text;
  DrawBar();
}

void CConsole::RepaintStatus() { DrawBar(); }

void CConsole::ShowProgress(bool visible) {
  visible_ = visible;
  if (visible) {
    position_ = 0;
    DrawBar();
  } else {
    EndBar();
  }
}

void CConsole::EndBar() {
  if (!barOnLine_) return;
  std::fputc('\n', out_);
  std::fflush(out_);
  barOnLine_ = false;
}

void CConsole::DrawBar() {
  if (!barEnabled_ || !visible_) return;
  const int filled = range_ > 0 ? position_ * kBarWidth / range_ : 0;
  std::fprintf(out_, "\r%-14s [%s%s] %d/%d\x1b[K", status_.c_str(), std::string(filled, '#').c_str(),
               std::string(kBarWidth - filled, '.').c_str(), position_, range_);
  std::fflush(out_);
  barOnLine_ = true;
}

}  // namespace tc::cli
