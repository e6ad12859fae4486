// Keeps X protocol errors from ending the test process. A bare Xvfb has no window manager, so
// some of the atoms JUCE sets on new windows do not exist there and the server answers with
// BadAtom; Xlib's default handler would exit. The windows still work.

#include <X11/Xlib.h>

namespace orvelle::uitest
{
namespace
{
int ignoreXError (::Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void ignoreXErrors()
{
    XSetErrorHandler (ignoreXError);
}
} // namespace orvelle::uitest
