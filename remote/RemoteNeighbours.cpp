/*
 * Picks the neighbours in use: an owned instance installed with setRemoteNeighbours wins, and
 * while none is installed, or after null is installed, lookups go to the shell slot that
 * setShellRemoteNeighbours fills.
 */
#include "remote/RemoteNeighbours.h"

#include "foundation/ShellSlot.h"

namespace inkora {

namespace {

std::unique_ptr<RemoteNeighbours> &installed()
{
    static std::unique_ptr<RemoteNeighbours> s_neighbours;
    return s_neighbours;
}

} // namespace

RemoteNeighbours &remoteNeighbours()
{
    return installed() ? *installed() : ShellSlot<RemoteNeighbours>::get();
}

void setRemoteNeighbours(std::unique_ptr<RemoteNeighbours> neighbours)
{
    installed() = std::move(neighbours);
}

void setShellRemoteNeighbours(RemoteNeighbours *neighbours)
{
    ShellSlot<RemoteNeighbours>::set(neighbours);
}

} // namespace inkora
