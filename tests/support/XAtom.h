#pragma once
// The X server's atom for a name, for tests that talk to the window system
// as a window manager or a panel would.

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace tms::test {

inline xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

}  // namespace tms::test
