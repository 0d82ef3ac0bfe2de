// Facts about a connected socket, for the view's connection watchdog.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>

// Bytes received on a TCP connection since it opened (0 when unknown).
std::uint64_t BytesReceived(int Socket);

// The peer has closed its side (or the connection failed): nothing it asked
// for can still be delivered.
bool PeerHungUp(int Socket);

// The lowest-numbered descriptor of a connection accepted on Port (not the
// listening socket) whose inode Known does not claim; -1 when there is none.
int FindAccepted(int Port, const std::function<bool(ino_t)>& Known, ino_t& Inode);
