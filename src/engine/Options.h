#pragma once

// Set once by main from --debug. The debugging keys act only when it is on:
// in a player's game a stray key press must not copy or erase stored data.
inline bool gDebugMode = false;
