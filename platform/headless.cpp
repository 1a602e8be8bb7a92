/*
 * Plays a queued script of key groups and callbacks to the machine, one item per blocking pump,
 * and moves a simulated clock without real waiting.
 */
#include "platform/headless.h"

namespace pc {

void HeadlessFrontend::Keys(std::vector<uint16_t> key_words) { script_.emplace_back(std::move(key_words)); }

void HeadlessFrontend::Then(std::function<void()> fn) { script_.emplace_back(std::move(fn)); }

void HeadlessFrontend::Pump(Machine& m, bool block) {
  if (!block) {
    if (on_frame && !m.FramesHeld()) on_frame(m);
    return;
  }
  if (on_wait_) on_wait_();
  if (next_ >= script_.size()) throw ScriptEnd{};
  // The item is moved out and counted before it runs, so a callback can append to script_ without
  // invalidating it.
  Item item = std::move(script_[next_++]);
  if (auto* keys = std::get_if<std::vector<uint16_t>>(&item)) {
    for (uint16_t k : *keys) m.PushKey(k);
  } else {
    std::get<std::function<void()>>(item)();
  }
}

void HeadlessFrontend::Sleep(Machine& m, uint32_t microseconds) {
  slept_us += microseconds;
  // What is left below 10000 microseconds is lost to the clock; slept_us still counts it.
  uint64_t hundredths = now.hundredths + microseconds / 10000;
  now.hundredths = static_cast<int>(hundredths % 100);
  uint64_t secs = now.second + hundredths / 100;
  now.second = static_cast<int>(secs % 60);
  uint64_t mins = now.minute + secs / 60;
  now.minute = static_cast<int>(mins % 60);
  now.hour = static_cast<int>((now.hour + mins / 60) % 24);
  Pump(m, true);
}

}  // namespace pc
