// Events from other programs: a Unix-domain socket, mode 0600, in the
// user's runtime folder ($XDG_RUNTIME_DIR when it is the user's alone,
// else the folder "mentova-UID" made 0700 in the temporary folder and
// refused when it is not ours alone). Each connection's peer user is read
// with SO_PEERCRED; a connection from another user is closed unread.
// There is no network listener.
//
// The protocol: lines of text ending in LF (a CR before it is ignored),
// at most 4,096 bytes each, one event a line, its fields separated by
// tabs (by blanks in a line without a tab); the program answers each
// event with one line, its result code as a decimal number ("0" for no
// error) once the event loop has handled it, in the order of the lines:
//
//   oapp                    open application
//   odoc<TAB>PATH[<TAB>PATH]...  open documents: absolute paths, in order
//   pdoc<TAB>PATH...        print documents (nothing is done)
//   quit                    quit
//   Mrun true|false         run the current experiment (true: practice)
//   Mevl true|false         the same
//
// For example: printf 'odoc\t/home/me/exp.txt\nMrun false\n' |
// socat -t 30 - UNIX-CONNECT:$XDG_RUNTIME_DIR/Mentova.sock
//
// A run event without true or false answers -1701 and runs nothing; an
// unknown event -1708; an 'odoc' without a path or with a relative one
// -50; an event that finds the event queue full -1712 at once (nothing is
// done; send it again). A line that is too long ends the connection, after
// the answers to the lines before it. An event that reaches the loop while
// a modal dialog is up is not handled and gets no answer.
//
// No client holds up another: the socket never blocks on one. A client
// gets at most as many lines taken as the queue can hold; the rest wait
// unread until answers go out, so a burst of any length is answered line
// by line. Lines wait, too, until the start-up work has opened the files
// given at launch. At most kAppleEventSocketClients are served at once: a
// new one takes the place of the client idle longest (one owed no
// answer), and is refused with -1712 when every client waits for answers.
// A client owed nothing that sends nothing for kAppleEventSocketIdleSeconds
// is closed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>

constexpr size_t kAppleEventSocketClients = 64;
constexpr int kAppleEventSocketIdleSeconds = 10;

// Opens the listener and lets the event loop poll it: true when it
// listens. A folder or socket that is not the user's alone, or another
// running copy of the program on the socket, is refused with one line on
// standard error.
bool StartAppleEventSocket();
// Closes the listener and its connections and removes the socket.
void StopAppleEventSocket();
// The socket's path ("" while none listens).
const std::string& AppleEventSocketPath();
// The folder the socket goes in, made when missing; "" with `*why` set
// when none is safe.
std::string AppleEventSocketFolder(std::string* why);
// Whether a connection from user `uid` is taken: only from this user.
bool PeerAllowed(uid_t uid);

namespace shell_test {
// Reads the peer's user of a connection in place of SO_PEERCRED (null:
// the real reading).
void SetPeerUidReader(bool (*reader)(int fd, uid_t* uid));
// The idle limit in place of kAppleEventSocketIdleSeconds (0: that again).
void SetAppleEventSocketIdleLimit(std::chrono::milliseconds limit);
// The clients served now.
size_t AppleEventSocketClients();
}  // namespace shell_test
