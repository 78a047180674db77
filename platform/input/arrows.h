// The four arrows the game steers by, whatever device gives them.
#pragma once

#include <optional>

#include "input/keys.h"

// The arrows, by the virtual-key codes the game's key handlers receive for them.
enum class TArrow : Word { Left = VK_LEFT, Up = VK_UP, Right = VK_RIGHT, Down = VK_DOWN };

// Called by the event loop for a key of the keyboard: the arrow the virtual-key code Key is,
// or none for any other key.
std::optional<TArrow> ArrowOfKey(Word Key);
