#pragma once

// The scene graph's notifications as the system's log records.

namespace kvoOSG {

// Sends the scene graph's notifications (its own and its plug-ins') to the system's logger
// instead of the console, each a record at the level its severity stands for: FATAL critical,
// ALWAYS and WARN warn, NOTICE info, INFO debug, DEBUG_INFO and DEBUG_FP trace; trailing line
// ends and spaces are dropped, and an empty notification is left out. The scene graph is set to notify what
// the logger's level lets through and nothing below it: call it again after that level changed.
void logSceneGraphNotifications();

} // namespace kvoOSG
