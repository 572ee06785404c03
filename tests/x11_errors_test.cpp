// The X error handler against a real X server: a message sent to a window that is gone does not
// end the program; any other error still reaches the handler there was before. Needs a display:
// CTest runs it under xvfb-run (x11_errors); without DISPLAY it is skipped.
#include "platform/x11_errors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

// After the test framework: Xlib's macros (None, Bool, ...) would clash with its names.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace zel {
namespace {

std::vector<int> seenRequests;  // the request codes the earlier handler was given

int recordError(Display*, XErrorEvent* error) {
  seenRequests.push_back(error->request_code);
  return 0;
}

TEST(X11Errors, AMessageToAGoneWindowIsLetPassAndOtherErrorsAreNot) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no X server (CTest runs this under xvfb-run)";
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr) << "cannot open " << display;

  const XErrorHandler before = XSetErrorHandler(recordError);
  tolerateMessagesToGoneWindows();
  tolerateMessagesToGoneWindows();  // twice is the same as once
  seenRequests.clear();

  const Window gone = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(x, gone);
  XSync(x, False);

  // The wake-up a closing window can receive.
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = gone;
  message.xclient.format = 8;
  XSendEvent(x, gone, False, NoEventMask, &message);
  XSync(x, False);
  EXPECT_TRUE(seenRequests.empty()) << "the message to a gone window reached the old handler";

  // Any other error is not ours to hide.
  XMapWindow(x, gone);
  XSync(x, False);
  EXPECT_EQ(seenRequests, std::vector<int>{X_MapWindow});

  XSetErrorHandler(before);
  XCloseDisplay(x);
}

}  // namespace
}  // namespace zel
