#pragma once
// Whether this process creates the OpenGL context that web views share.
//
// Linking Qt WebEngine registers a start-up routine that creates that context as
// soon as the application object exists, in every process of the program. Under
// Mesa without a GPU that loads llvmpipe and LLVM: some 45 ms and 50 MiB in each
// process, also in those that never show a page.

namespace platform {

// Made before the application object in a process that shows no page: it stands in
// as the shared context (never created), so the engine's routine creates none.
// Once the application object exists, LeaveNone() takes the stand-in away again;
// nothing in such a process draws with OpenGL. Every process decides for itself:
// nothing of this reaches the processes it starts.
class NoSharedOpenGL {
public:
    NoSharedOpenGL();
    ~NoSharedOpenGL();
    NoSharedOpenGL(const NoSharedOpenGL&) = delete;
    NoSharedOpenGL& operator=(const NoSharedOpenGL&) = delete;

    void LeaveNone();

private:
    void* m_standIn = nullptr;
};

} // namespace platform
