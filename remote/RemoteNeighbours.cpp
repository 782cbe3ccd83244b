#include "remote/RemoteNeighbours.h"

#include "foundation/ShellSlot.h"

namespace inkora {

namespace {

std::unique_ptr<RemoteNeighbours> &installed()
{
    static std::unique_ptr<RemoteNeighbours> s_neighbours;
    return s_neighbours;
}

ShellSlot<RemoteNeighbours> &shellSlot()
{
    static ShellSlot<RemoteNeighbours> s_slot;
    return s_slot;
}

} // namespace

RemoteNeighbours &remoteNeighbours()
{
    return installed() ? *installed() : shellSlot().get();
}

void setRemoteNeighbours(std::unique_ptr<RemoteNeighbours> neighbours)
{
    installed() = std::move(neighbours);
}

void setShellRemoteNeighbours(RemoteNeighbours *neighbours)
{
    shellSlot().set(neighbours);
}

} // namespace inkora
