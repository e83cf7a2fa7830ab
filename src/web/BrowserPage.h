#pragma once
// What the game tells the page it runs in (index.html's Module hooks).

// The first frame is on screen, `milliseconds` after the program started.
void SignalFirstFrame(double milliseconds);
// The game loop has ended (the player quit): the page says so.
void SignalGameEnded(int status);
