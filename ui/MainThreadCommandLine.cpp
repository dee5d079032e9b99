/*
 * Forwards each command request through mainThreadCall to the wrapped service.
 */
#include "MainThreadCommandLine.h"

#include "MainThreadCall.h"

namespace tolm {

MainThreadCommandLine::MainThreadCommandLine(CommandLineService& commands)
    : m_commands(commands)
{ }

void MainThreadCommandLine::run(const CommandRequest& request, ShowMode show)
{
    // The lambda holds copies only, so it refers to neither this object nor the caller's
    // arguments.
    CommandLineService* commands = &m_commands;
    mainThreadCall([commands, request, show] { commands->run(request, show); });
}

} // namespace tolm
