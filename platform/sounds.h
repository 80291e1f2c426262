#pragma once

#include <functional>

// The system sounds the message dialogs play by kind.
enum class SystemSound { Exclamation, Hand, Asterisk, Question };

// Plays the sound (the desktop's bell); call on the user-interface thread.
void playSystemSound(SystemSound sound);

// Replaces the player (tests record what was played); an empty hook restores the bell.
using SystemSoundHook = std::function<void(SystemSound)>;
void setSystemSoundHook(SystemSoundHook hook);
