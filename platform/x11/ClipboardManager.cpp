/*
 * Hands the clipboard's contents to a running clipboard manager and checks that the manager then
 * offers the type that matters. Each step is a selection conversion: a hidden window makes the
 * request, a filter on Qt's native events catches the answer, and a nested event loop waits for
 * it. The loop has to run because the manager fetches the data from this process while the request
 * is still open. Other handlers of the program can therefore run before handOver returns.
 */
#include "platform/x11/ClipboardManager.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

namespace platform::x11 {

namespace {

// The 0 asks the server to create the atom if it is unknown, so a name nobody has used yet still
// gets one.
xcb_atom_t internAtom(xcb_connection_t* connection, const QByteArray& name) {
    xcb_generic_error_t* error = nullptr;
    return requireReply(
               xcb_intern_atom_reply(
                   connection,
                   xcb_intern_atom(connection, 0, std::uint16_t(name.size()), name.constData()),
                   &error),
               &error, "InternAtom")
        ->atom;
}

xcb_window_t selectionOwner(xcb_connection_t* connection, xcb_atom_t selection) {
    xcb_generic_error_t* error = nullptr;
    return requireReply(xcb_get_selection_owner_reply(
                            connection, xcb_get_selection_owner(connection, selection), &error),
                        &error, "GetSelectionOwner")
        ->owner;
}

// Picks the answer to one conversion out of the events Qt reads and dispatches; every
// other event, the manager's requests for the clipboard's data among them, goes on to Qt.
class SelectionAnswer final : public QAbstractNativeEventFilter {
public:
    explicit SelectionAnswer(xcb_window_t requestor) : m_requestor(requestor) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~SelectionAnswer() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    SelectionAnswer(const SelectionAnswer&) = delete;
    SelectionAnswer& operator=(const SelectionAnswer&) = delete;

    // Returning true keeps the event from Qt; false passes it on.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client, as selection answers are: 159 becomes
        // 31, the number of SelectionNotify.
        if ((event->response_type & ~0x80) != XCB_SELECTION_NOTIFY) return false;
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (notify->requestor != m_requestor) return false;
        m_property = notify->property;
        m_loop.quit();
        return true;
    }

    // The property the owner put its answer in (none for a refusal), once it answers
    // before the deadline. The wait sleeps in an event loop.
    std::optional<xcb_atom_t> await(const QDeadlineTimer& deadline) {
        // Quitting a loop that is not running has no effect, so an answer that came early must be
        // noticed here or the wait would last until the deadline.
        if (!m_property) {
            // A deadline already past gives 0 ms, which still lets the loop run briefly. With
            // m_loop as its context, the timer goes when this object does.
            QTimer::singleShot(
                std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0)), &m_loop,
                &QEventLoop::quit);
            // User input is held back during the wait, while the manager's requests still reach Qt
            // and get served.
            m_loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        return std::exchange(m_property, std::nullopt);
    }

private:
    xcb_window_t m_requestor;
    std::optional<xcb_atom_t> m_property;
    QEventLoop m_loop;
};

// An unmapped window of ours that asks for the conversions and takes their answers.
class Requestor {
public:
    explicit Requestor(xcb_connection_t* connection, xcb_window_t root)
        : m_connection(connection), m_window(xcb_generate_id(connection)) {
        // The window only receives answers and holds properties, so an input-only one of 1 by 1 is
        // enough; that class demands a border and depth of 0.
        requireSuccess(connection,
                       xcb_create_window_checked(connection, XCB_COPY_FROM_PARENT, m_window, root,
                                                 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                                                 XCB_COPY_FROM_PARENT, 0, nullptr),
                       "CreateWindow");
    }
    ~Requestor() {
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    Requestor(const Requestor&) = delete;
    Requestor& operator=(const Requestor&) = delete;

    xcb_window_t window() const { return m_window; }

    // Converts the selection to the target into the property and waits for the answer:
    // true when the owner stored it.
    bool convert(xcb_atom_t selection, xcb_atom_t target, xcb_atom_t property,
                 const QDeadlineTimer& deadline) {
        // The filter is installed before the request leaves, so the answer cannot be dispatched
        // unnoticed.
        SelectionAnswer answer(m_window);
        xcb_convert_selection(m_connection, m_window, selection, target, property,
                              XCB_CURRENT_TIME);
        // Requests wait in xcb's buffer until flushed; without this the owner might not hear of
        // the conversion before the deadline.
        xcb_flush(m_connection);
        const std::optional<xcb_atom_t> stored = answer.await(deadline);
        // A timeout leaves no value and a refusal leaves XCB_NONE; both give false.
        return stored && *stored == property;
    }

    // Reads a list of atoms and deletes the property once it is read to its end. The limit of 4096
    // counts 32-bit units, so at most 4096 atoms come back. A missing property has format 0 and
    // gives an empty list.
    std::vector<xcb_atom_t> atomsIn(xcb_atom_t property) {
        xcb_generic_error_t* error = nullptr;
        const auto reply = requireReply(
            xcb_get_property_reply(
                m_connection,
                xcb_get_property(m_connection, 1, m_window, property, XCB_ATOM_ATOM, 0, 4096),
                &error),
            &error, "GetProperty");
        if (reply->format != 32) return {};
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes: 12 bytes make 3 atoms.
        return {atoms, atoms + xcb_get_property_value_length(reply.get()) / 4};
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window;
};

}  // namespace

bool X11ClipboardManager::handOver(const QStringList& types, const QString& required,
                                   std::chrono::milliseconds timeout) {
    const std::shared_ptr<XcbConnection> x = XcbConnection::ofQt();
    if (!x) return false;
    xcb_connection_t* connection = x->get();
    const xcb_atom_t manager = internAtom(connection, "CLIPBOARD_MANAGER");
    if (selectionOwner(connection, manager) == XCB_NONE) return false;
    const xcb_atom_t clipboard = internAtom(connection, "CLIPBOARD");
    // Remembered so that the check after the conversion can tell a real change of owner from a
    // mere yes.
    const xcb_window_t ourOwner = selectionOwner(connection, clipboard);
    const xcb_atom_t saveTargets = internAtom(connection, "SAVE_TARGETS");
    std::vector<xcb_atom_t> toSave;
    for (const QString& type : types) toSave.push_back(internAtom(connection, type.toLatin1()));

    // One deadline covers both conversions: of 1000 ms, a first answer after 700 ms leaves 300 ms
    // for the second.
    const QDeadlineTimer deadline(timeout);
    Requestor requestor(connection, x->screen().root);
    // The list must be on the window before the conversion is requested, since the manager reads
    // it from there. The same property then names the place for the answer.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor.window(), saveTargets,
                        XCB_ATOM_ATOM, 32, std::uint32_t(toSave.size()), toSave.data());
    if (!requestor.convert(manager, saveTargets, saveTargets, deadline)) return false;

    // A manager that says yes has taken the clipboard; make sure it offers what matters.
    const xcb_window_t owner = selectionOwner(connection, clipboard);
    if (owner == XCB_NONE || owner == ourOwner) return false;
    const xcb_atom_t targets = internAtom(connection, "TARGETS");
    if (!requestor.convert(clipboard, targets, targets, deadline)) return false;
    const std::vector<xcb_atom_t> offered = requestor.atomsIn(targets);
    return std::find(offered.begin(), offered.end(), internAtom(connection, required.toLatin1())) !=
           offered.end();
}

// Gives 0 without a connection and also when nobody owns the clipboard, as XCB_NONE is 0.
quint32 X11ClipboardManager::clipboardOwner() {
    const std::shared_ptr<XcbConnection> x = XcbConnection::ofQt();
    if (!x) return 0;
    return selectionOwner(x->get(), internAtom(x->get(), "CLIPBOARD"));
}

}  // namespace platform::x11
