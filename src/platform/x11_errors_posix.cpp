/*
 * Installs an Xlib error handler that ignores BadWindow errors answering SendEvent requests and
 * passes every other error to the handler that was installed before it.
 */
#include "platform/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace zel {

namespace {

XErrorHandler previousHandler = nullptr;

int handleError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace

void tolerateMessagesToGoneWindows() {
  const XErrorHandler current = XSetErrorHandler(handleError);
  // Skipping handleError itself keeps a second call from making the handler forward to itself
  // without end.
  if (current != handleError) previousHandler = current;
}

}  // namespace zel
