/*
 * Holds one buffer pointer for the whole process, null until set and never freed here.
 */
#include "editor/engine/remembered_buffer.h"

namespace norvile {
namespace {

uint8_t* g_buffer = nullptr;

}  // namespace

uint8_t* RememberedBuffer() { return g_buffer; }
void RememberBuffer(uint8_t* buffer) { g_buffer = buffer; }
void ForgetRememberedBuffer() { g_buffer = nullptr; }

}  // namespace norvile
