#include "cli/console.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace tc::cli {

namespace {
constexpr int kBarWidth = 40;
constexpr std::chrono::milliseconds kRedrawInterval{50};
// The status once every member is counted: the run packs the new archive, then its loose files.
constexpr char kPackingStatus[] = "Packing...";
}  // namespace

CConsole::CConsole(std::FILE* out, bool drawBar, Clock clock)
    : out_(out), clock_(std::move(clock)), barEnabled_(drawBar) {}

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
  counted_ = false;
  DrawBar(true);
}

void CConsole::Advance(int n) {
  // The bar clamps at its end: the steps may add up to more than the range.
  const int before = position_;
  position_ = std::min(position_ + n, range_);
  // The full bar is drawn at once: it is the last drawing before the packing.
  counted_ = range_ > 0 && position_ == range_;
  DrawBar(counted_ && before != range_);
}

void CConsole::SetStatus(const std::string& text) {
  status_ = text;
  counted_ = false;
  DrawBar(true);
}

void CConsole::RepaintStatus() { DrawBar(true); }

void CConsole::ShowProgress(bool visible) {
  visible_ = visible;
  if (visible) {
    position_ = 0;
    counted_ = false;
    DrawBar(true);
  } else {
    EndBar();
  }
}

void CConsole::EndBar() {
  if (!barOnLine_) return;
  // The bar ends showing where the run got to.
  if (drawPending_) DrawBar(true);
  std::fputc('\n', out_);
  std::fflush(out_);
  barOnLine_ = false;
}

void CConsole::DrawBar(bool force) {
  if (!barEnabled_ || !visible_) return;
  const auto now = clock_();
  if (!force && barOnLine_ && now - drawnAt_ < kRedrawInterval) {
    drawPending_ = true;
    return;
  }
  drawnAt_ = now;
  drawPending_ = false;
  const int filled = range_ > 0 ? position_ * kBarWidth / range_ : 0;
  const std::string status = counted_ ? kPackingStatus : status_;
  std::fprintf(out_, "\r%-14s [%s%s] %d/%d\x1b[K", status.c_str(), std::string(filled, '#').c_str(),
               std::string(kBarWidth - filled, '.').c_str(), position_, range_);
  std::fflush(out_);
  barOnLine_ = true;
}

}  // namespace tc::cli
