// The pty peer, built into this folder's test program.
#include "hardware/PtyPeer.cpp"
