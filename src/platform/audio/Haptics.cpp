/*
 * Plays rumble pulses on the first haptic device SDL lists. A pulse passes the enabled switch, is
 * counted, and then asks for the device, so the count also grows where nothing can vibrate.
 */
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>

#include "platform/Audio.h"
#include "platform/engine/Log.h"

namespace scrap {

namespace {
std::atomic<bool> g_enabled{true};
std::atomic<int> g_pulses{0};
SDL_Haptic* g_device = nullptr;
bool g_tried = false;

// Opened on the first pulse: most runs never vibrate, and desktops rarely have a device.
SDL_Haptic* Device() {
  // The first attempt decides for the whole run: a null result is kept too, so later pulses don't
  // repeat a failed open.
  if (g_tried) return g_device;
  g_tried = true;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return nullptr;  // headless: nothing to open
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0 || SDL_NumHaptics() <= 0) return nullptr;
  g_device = SDL_HapticOpen(0);
  // A device that can't rumble is closed again, so a non-null g_device is ready for
  // SDL_HapticRumblePlay.
  if (g_device && SDL_HapticRumbleInit(g_device) != 0) {
    SDL_HapticClose(g_device);
    g_device = nullptr;
  }
  if (g_device) Log::Info("vibration through SDL haptics");
  return g_device;
}
}  // namespace

void Haptics::SetEnabled(bool enabled) {
  g_enabled = enabled;
}
bool Haptics::Enabled() {
  return g_enabled;
}
int Haptics::PulseCount() {
  return g_pulses;
}
void Haptics::Pulse(float strength, int milliseconds) {
  if (!g_enabled) return;
  ++g_pulses;
  if (SDL_Haptic* h = Device())
    SDL_HapticRumblePlay(h, std::clamp(strength, 0.0f, 1.0f),
                         static_cast<Uint32>(std::max(1, milliseconds)));
}

}  // namespace scrap
