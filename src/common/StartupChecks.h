#pragma once
#include <cstdint>
#include <string>

// Checks made once at start whose failures the player is told about in words:
// on stderr, and on the main menu while the window is open.
namespace Startup {

// Less free space than this for the data directory: the next saves may not fit.
inline constexpr uintmax_t kMinFreeBytes = uintmax_t{1} << 20;

// Why the game's progress cannot be saved in `dir`, in a sentence for the
// player, or empty when it can: a file is created, written and removed there
// (permission bits alone say nothing for root or on a read-only mount).
std::string DataDirWriteProblem(const std::string& dir);
// Why progress may not be saved for want of free space, or empty.
std::string DataDirSpaceProblem(const std::string& dir);
// The first of the two.
std::string DataDirProblem(const std::string& dir);

// The notice on the main menu; empty for none.
void SetMenuNotice(std::string text);
const std::string& MenuNotice();

}  // namespace Startup
