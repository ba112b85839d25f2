/*
 * Speaks the X selection protocol directly over xcb, on connections separate from the one Qt uses.
 * The manager's constructor creates a window, claims the manager selection and starts a thread
 * that hands each event to Client::handle. A save takes two events: onRequest notes the request
 * and asks the clipboard's owner for a PNG, then onFetched stores it, takes the clipboard and
 * answers. The other helpers open a connection on the calling thread, to ask who owns a selection
 * or to take one over.
 */
#include "FakeClipboardManager.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace testing_support {

namespace {

// Holds a block that xcb allocated with malloc and frees it at the end of the scope; null is
// allowed and tests as false. Keep it a local: a copy would free the same block again.
template <typename T>
struct Freed {
    T* block;
    ~Freed() { std::free(block); }
    T* operator->() const { return block; }
    explicit operator bool() const { return block != nullptr; }
};

// The 0 makes the server create the atom if no client has used the name yet, so NONE comes back
// only when the request itself fails.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    const Freed<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
        nullptr)};
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t ownerOf(xcb_connection_t* connection, xcb_atom_t selection) {
    const Freed<xcb_get_selection_owner_reply_t> reply{xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr)};
    return reply ? reply->owner : xcb_window_t(XCB_NONE);
}

}  // namespace

struct FakeClipboardManager::Client {
    explicit Client(Answer wanted) : answer(wanted) {}
    ~Client() { xcb_disconnect(connection); }

    const Answer answer;
    // Members initialise in the order declared, so the connection must stay above the atoms, which
    // are looked up through it. On a failed connection the atoms become NONE and the outer
    // constructor then throws.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    xcb_window_t window = 0;
    xcb_atom_t manager = atomNamed(connection, "CLIPBOARD_MANAGER");
    xcb_atom_t clipboard = atomNamed(connection, "CLIPBOARD");
    xcb_atom_t saveTargets = atomNamed(connection, "SAVE_TARGETS");
    xcb_atom_t targets = atomNamed(connection, "TARGETS");
    xcb_atom_t png = atomNamed(connection, "image/png");
    xcb_atom_t fetched = atomNamed(connection, "_FAKE_CLIPBOARD_MANAGER_PNG");
    // The save request under way, answered once the PNG has come.
    xcb_selection_request_event_t saving{};
    std::vector<std::uint8_t> savedPng;

    // Tells the requestor how its request ended. The selection, target and time are echoed so it
    // can match the answer to its request, and a property of NONE means refusal. For success the
    // data must already be in the property, as the requestor may read it at once.
    void answerRequest(const xcb_selection_request_event_t& request, bool done) {
        // A requestor that names no property is an old one: the target names it then.
        const xcb_atom_t property = request.property ? request.property : request.target;
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = done ? property : xcb_atom_t(XCB_NONE);
        xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
    }

    void onRequest(const xcb_selection_request_event_t& request) {
        const xcb_atom_t property = request.property ? request.property : request.target;
        if (request.selection == manager && request.target == saveTargets) {
            // With no answer at all the requestor is left to its own timeout.
            if (answer == Answer::Ignores) return;
            if (answer == Answer::Refuses) return answerRequest(request, false);
            saving = request;
            // The owner's data is to land in the fetched property of our window; a SelectionNotify
            // reports it later, so the request waits in saving meanwhile.
            xcb_convert_selection(connection, window, clipboard, png, fetched, request.time);
        } else if (request.selection == clipboard && request.target == targets) {
            // Clipboard requests arrive here once onFetched has made this window the owner. Only
            // these two targets are served, and any other is refused below.
            const xcb_atom_t offered[] = {targets, png};
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_ATOM, 32, 2, offered);
            answerRequest(request, true);
        } else if (request.selection == clipboard && request.target == png) {
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, png,
                                8, std::uint32_t(savedPng.size()), savedPng.data());
            answerRequest(request, true);
        } else {
            answerRequest(request, false);
        }
    }

    // The PNG fetched for the save under way: keep it, take the clipboard, say yes.
    void onFetched(const xcb_selection_notify_event_t& notify) {
        // A zero requestor in saving means that no save is under way.
        if (notify.requestor != window || !saving.requestor) return;
        // The 1 deletes the property once it is read, and the length counts units of four bytes,
        // hence the division. Any type is accepted here so that the type can be checked below: a
        // transfer in pieces arrives as INCR, not image/png, and so counts as a failed save.
        const Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 1, window, fetched, XCB_ATOM_ANY, 0, UINT32_MAX / 4),
            nullptr)};
        const bool fetchedPng = notify.property != XCB_NONE && reply && reply->type == png;
        if (fetchedPng) {
            const auto* bytes =
                static_cast<const std::uint8_t*>(xcb_get_property_value(reply.block));
            savedPng.assign(bytes, bytes + xcb_get_property_value_length(reply.block));
            // The clipboard changes hands before the answer is sent, because the requestor may
            // exit on hearing yes and the picture must already have its new owner.
            xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
        }
        answerRequest(saving, fetchedPng);
        saving = {};
    }

    void handle(const xcb_generic_event_t* event) {
        // The top bit marks events sent by another client, as an owner's SelectionNotify is, so it
        // is masked off before comparing.
        switch (event->response_type & ~0x80) {
            case XCB_SELECTION_REQUEST:
                onRequest(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
                break;
            case XCB_SELECTION_NOTIFY:
                onFetched(*reinterpret_cast<const xcb_selection_notify_event_t*>(event));
                break;
        }
        // xcb buffers requests; without this an answer could wait in the buffer while the thread
        // sleeps in poll.
        xcb_flush(connection);
    }
};

FakeClipboardManager::FakeClipboardManager(Answer answer)
    : m_client(std::make_unique<Client>(answer)) {
    xcb_connection_t* connection = m_client->connection;
    if (xcb_connection_has_error(connection)) throw std::runtime_error("no X display");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    m_client->window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_client->window, screen->root, 0, 0, 1, 1,
                      0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(connection, m_client->window, m_client->manager, XCB_CURRENT_TIME);
    // Setting an owner brings no reply, so asking for it is the only way to learn whether the
    // claim held. The round trip also means the claim is in force before the constructor returns.
    if (ownerOf(connection, m_client->manager) != m_client->window)
        throw std::runtime_error("another clipboard manager runs");
    // Started last, when the window and atoms no longer change; a throw above therefore leaves no
    // thread to join.
    m_thread = std::thread([this] {
        xcb_connection_t* c = m_client->connection;
        pollfd events{xcb_get_file_descriptor(c), POLLIN, 0};
        while (!m_stop && !xcb_connection_has_error(c)) {
            // The queue is emptied before polling, since xcb may already have read events off the
            // socket and poll would not report those.
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                m_client->handle(event);
                std::free(event);
            }
            // The 50 ms limit lets the loop notice m_stop when no event comes.
            poll(&events, 1, 50);
        }
    });
}

FakeClipboardManager::~FakeClipboardManager() {
    // The thread uses the connection, so it must have ended before m_client is destroyed and
    // disconnects.
    m_stop = true;
    m_thread.join();
}

std::uint32_t FakeClipboardManager::window() const { return m_client->window; }

// Also gives 0 when the display cannot be reached, which a caller cannot tell from a selection
// without an owner.
std::uint32_t selectionOwner(const char* selection) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const xcb_window_t owner = xcb_connection_has_error(connection)
                                   ? xcb_window_t(XCB_NONE)
                                   : ownerOf(connection, atomNamed(connection, selection));
    xcb_disconnect(connection);
    return owner;
}

// Blocks without running Qt's event loop, so an owner that needs the calling thread to answer will
// not reply in time. Each early return leaves taken() false.
SelectionTakenAtOwnersTime::SelectionTakenAtOwnersTime(const char* selection)
    : m_connection(xcb_connect(nullptr, nullptr)) {
    auto* connection = static_cast<xcb_connection_t*>(m_connection);
    if (xcb_connection_has_error(connection)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t selectionAtom = atomNamed(connection, selection);
    const xcb_atom_t timestamp = atomNamed(connection, "TIMESTAMP");
    xcb_convert_selection(connection, window, selectionAtom, timestamp, timestamp,
                          XCB_CURRENT_TIME);
    xcb_flush(connection);
    // With no events at all, 500 waits of 10 ms give the owner about five seconds.
    for (int waited = 0; waited < 500; ++waited) {
        const Freed<xcb_generic_event_t> event{xcb_poll_for_event(connection)};
        if (!event) {
            pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&descriptor, 1, 10);
            continue;
        }
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY) continue;
        if (reinterpret_cast<xcb_selection_notify_event_t*>(event.block)->property == XCB_NONE)
            return;
        const Freed<xcb_get_property_reply_t> value{xcb_get_property_reply(
            connection, xcb_get_property(connection, 1, window, timestamp, XCB_ATOM_ANY, 0, 1),
            nullptr)};
        if (!value || xcb_get_property_value_length(value.block) != 4) return;
        const auto time = *static_cast<const std::uint32_t*>(xcb_get_property_value(value.block));
        // The server ignores a time earlier than the selection's last change but accepts an equal
        // one: if the owner took it at 1000, then 999 would fail and 1000 succeeds.
        xcb_set_selection_owner(connection, window, selectionAtom, time);
        m_taken = ownerOf(connection, selectionAtom) == window;
        return;
    }
}

SelectionTakenAtOwnersTime::~SelectionTakenAtOwnersTime() {
    xcb_disconnect(static_cast<xcb_connection_t*>(m_connection));
}

}  // namespace testing_support
