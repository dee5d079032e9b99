#pragma once

#include <QString>

namespace tolm {

class OpenFolderModeService;

// One Tolm window per session, through the window's name on the session bus: the first window
// or tray start takes it; a later one hands over to the running Tolm and ends. A plain start
// asks it to come forward, a tray start asks nothing (the running one is in the tray or on
// screen already). Without a session bus every start runs on its own.
class SingleInstance {
public:
    enum class Outcome {
        First, // this start has the name: it goes on
        HandedOver, // another Tolm runs and took the request: this start ends with 0
        Failed, // another Tolm has the name but did not answer: this start ends with 1
        Alone, // no session bus: this start goes on without the name
    };

    // startupId: the activation token or startup id of this start, handed on with the request.
    static Outcome claim(OpenFolderModeService& service, bool trayStart, const QString& startupId);
};

} // namespace tolm
