// Runs a function when the scope that holds it ends, however it ends: a
// return, an abandoned command or the edit ended from inside. Temporary
// engine state is put back this way where it is changed.
#pragma once

#include <utility>

namespace norvile {

template <class F>
class OnScopeEnd {
 public:
  explicit OnScopeEnd(F f) : f_(std::move(f)) {}
  ~OnScopeEnd() { f_(); }
  OnScopeEnd(const OnScopeEnd&) = delete;
  OnScopeEnd& operator=(const OnScopeEnd&) = delete;

 private:
  F f_;
};

}  // namespace norvile
