#pragma once
#include <string>

// Small pieces shared by the menu screens.
namespace menus {

// True on the first call in a frame in which the back key went down. Each
// screen asks only while it answers the back key, so one press closes one
// screen: a screen that hands the key back to the one below it in the same
// frame does not see that one act on the same press.
bool TakeBackKey();

// The store link rule: a value containing "http" is a full link and is used
// unchanged; anything else is an application identifier.
std::string StoreLink(const std::string& linkOrId);
// Opens the configured store page; false when the link was refused or the
// opener failed.
bool OpenStorePage();

void PlayClick();
void LogEvent(const std::string& eventName, const std::string& parameter, const std::string& value);
void LogEvent(const std::string& eventName, const std::string& parameter, int value);

}  // namespace menus
