#pragma once

struct SDL_Window;
struct _XDisplay;

namespace flagtable {

// The X11 display and window under an SDL window, and libX11's functions for
// them, found in the library SDL has loaded already. On other systems every
// function is missing. The library is let go when this is destroyed.
class X11Functions {
  public:
    explicit X11Functions(SDL_Window* window);
    ~X11Functions();
    X11Functions(const X11Functions&) = delete;
    X11Functions& operator=(const X11Functions&) = delete;

    _XDisplay* display() const { return display_; }
    unsigned long window() const { return window_; }
    // Null where the function, or X11 itself, is missing.
    template <class Function>
    Function* find(const char* name) const {
        return reinterpret_cast<Function*>(lookUp(name));
    }

  private:
    void* lookUp(const char* name) const;

    void* library_ = nullptr;
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
};

}  // namespace flagtable
