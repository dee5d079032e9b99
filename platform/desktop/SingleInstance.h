#pragma once

#include <memory>
#include <string>

namespace tolm {

class WindowRequests;
class WindowRequestsObject;

// One Tolm window per session, through the window's name on the session bus (org.tolm.Tolm):
// the first window or tray start takes it and from then on gets the requests of later starts
// and of the desktop's search; a later start hands over to the running Tolm and ends. A plain
// start asks it to come forward, a tray start asks nothing. Without a session bus every start
// runs on its own, and so does one whose name another program holds (it says so).
class SingleInstance {
public:
    enum class Outcome {
        First, // this start has the name: it goes on
        HandedOver, // another Tolm runs and took the request: this start ends with 0
        Failed, // a Tolm has the name but did not answer (stopped, say): this start ends with 1
        Alone, // no session bus, or a program that is not Tolm has the name: this start goes on
    };

    // How long a running Tolm has to answer a start.
    static constexpr int AnswerMs = 2000;

    // requests must outlive the instance; it is called on the main thread once claim() has
    // returned First.
    explicit SingleInstance(WindowRequests& requests);
    // Gives the name back.
    ~SingleInstance();

    // startupId: the activation token or startup id of this start, handed on with the request.
    // The reason for Failed or for Alone with the name taken is on standard error.
    Outcome claim(bool trayStart, const std::string& startupId);

private:
    enum class Publication { Published, Taken, NoBus };
    // Takes the name, the object being there first so that no call finds the name without it.
    Publication publish();

    std::unique_ptr<WindowRequestsObject> m_object;
    bool m_published = false;
};

} // namespace tolm
