#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace testing_support {

// A clipboard manager of the test's own, on a connection and thread of its own: it owns
// the CLIPBOARD_MANAGER selection and answers a program's request to save the clipboard
// (SAVE_TARGETS) as told. One that saves fetches the PNG, takes the clipboard and serves it.
class FakeClipboardManager {
public:
    enum class Answer { Refuses, Ignores, Saves };

    explicit FakeClipboardManager(Answer answer);
    ~FakeClipboardManager();
    FakeClipboardManager(const FakeClipboardManager&) = delete;
    FakeClipboardManager& operator=(const FakeClipboardManager&) = delete;

    // The window that owns its selections.
    std::uint32_t window() const;

private:
    struct Client;
    std::unique_ptr<Client> m_client;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The window that owns the selection on the test display now; 0 for none.
std::uint32_t selectionOwner(const char* selection);

// Takes the selection with the timestamp its owner took it with (asked for through the
// TIMESTAMP target), as a program whose last event is that old may, and holds it while
// it lives. The owner gets a SelectionClear of its own time, which Qt ignores.
class SelectionTakenAtOwnersTime {
public:
    explicit SelectionTakenAtOwnersTime(const char* selection);
    ~SelectionTakenAtOwnersTime();
    SelectionTakenAtOwnersTime(const SelectionTakenAtOwnersTime&) = delete;
    SelectionTakenAtOwnersTime& operator=(const SelectionTakenAtOwnersTime&) = delete;

    bool taken() const { return m_taken; }

private:
    void* m_connection;
    bool m_taken = false;
};

}  // namespace testing_support
