#pragma once

// The scene graph's notifications as the system's log records.

#include <string>

namespace kvoOSG {

// Sends the scene graph's notifications (its own and its plug-ins') to the system's logger
// instead of the console, each a record at the level its severity stands for: FATAL critical,
// ALWAYS and WARN warn, NOTICE info, INFO debug, DEBUG_INFO and DEBUG_FP trace; trailing line
// ends and spaces are dropped, and an empty notification is left out. The scene graph is set to notify what
// the logger's level lets through and nothing below it: call it again after that level changed.
void logSceneGraphNotifications();

// While one lives, the notifications of its thread that reach the logger name the file it was
// made for first ("/m/part.dae: <text>"): a plug-in reading the file does not. The innermost
// one names its file.
class NotifyingFile {
public:
    explicit NotifyingFile(std::string path);
    ~NotifyingFile();
    NotifyingFile(const NotifyingFile&) = delete;
    NotifyingFile& operator=(const NotifyingFile&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    const NotifyingFile* m_outer;
};

} // namespace kvoOSG
