/*
 * Starts a private Xvfb server and examines it from outside over Xlib. A VirtualDisplay comes
 * first: its name is what XConnection and DrawnTextRecorder open their own connections with, and
 * it has to outlive them. Questions about windows go out as requests whose failure comes back as
 * an empty result, with properties fetched through ReadProperty and pixels through ReadScreen and
 * Decode. Methods that change something on the server end in XSync, so the server has handled the
 * request by the time they return. Recorded text requests reach TextOfRequest through a callback
 * that runs while the recorder's data connection is read.
 */
#include "x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/record.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): kill is POSIX, not C++
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "support/x11_wm_delete.h"

namespace window_test {

namespace {

using Clock = std::chrono::steady_clock;

// Windows vanish between finding and asking; every caller checks what its request returned
// instead. (Xlib's default handler would end the test process.)
int IgnoreErrors(Display* /*Connection*/, XErrorEvent* /*Error*/) { return 0; }

// Xlib keeps one error handler for the whole process, so it is set before the first connection can
// send a request; setting it again on later calls changes nothing.
Display* Open(const std::string& Name) {
  XSetErrorHandler(IgnoreErrors);
  Display* Connection = XOpenDisplay(Name.c_str());
  if (Connection == nullptr) {
    throw std::runtime_error("cannot connect to the X display " + Name);
  }
  return Connection;
}

// One property as read from a window. Bytes holds Items times the size of one item in memory,
// which for format 32 is the size of a long and not 4 bytes.
struct PropertyValue {
  Atom Type = 0;
  int Format = 0;
  std::vector<unsigned char> Bytes;  // format 32 items are longs, as Xlib hands them out
  unsigned long Items = 0;
};

// Gives nullopt both when the request fails, as for a window that is gone, and when the window
// lacks the property, which Xlib reports as success with type 0. A property that exists but is
// empty still gives a value, with Items 0.
std::optional<PropertyValue> ReadProperty(Display* Connection, Window Target, const char* Name) {
  Atom Type = 0;
  int Format = 0;
  unsigned long Items = 0;
  unsigned long Remaining = 0;
  unsigned char* Data = nullptr;
  // The length counts 4-byte units and is set high enough to fetch the whole property in one call.
  if (XGetWindowProperty(Connection, Target, XInternAtom(Connection, Name, False), 0, LONG_MAX / 4,
                         False, AnyPropertyType, &Type, &Format, &Items, &Remaining,
                         &Data) != Success) {
    return std::nullopt;
  }
  std::unique_ptr<unsigned char, int (*)(void*)> Owned(Data, XFree);
  if (Type == 0 || Data == nullptr) {
    return std::nullopt;
  }
  // With 8-byte longs, one format 32 item takes 8 bytes here, while a format 8 item takes 1. Using
  // Format / 8 for both would copy only half of a format 32 property.
  const std::size_t ItemSize = Format == 32 ? sizeof(long) : static_cast<std::size_t>(Format / 8);
  PropertyValue Value{Type, Format, {}, Items};
  Value.Bytes.assign(Data, Data + Items * ItemSize);
  return Value;
}

// The position of a colour mask's lowest set bit: 0xFF00 gives 8. An empty mask gives 0, because
// countr_zero would return the full bit width, and shifting by that much is undefined.
int ShiftOf(unsigned long Mask) { return Mask == 0 ? 0 : std::countr_zero(Mask); }

// The text of one core text request (PolyText8/16, ImageText8/16), in UTF-8.
std::string TextOfRequest(const unsigned char* Request, std::size_t Length) {
  std::string Text;
  // Codes come from one or two bytes, so they stay at or below 0xFFFF and three UTF-8 bytes are
  // enough. 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
  auto AppendCharacter = [&Text](unsigned Code) {
    if (Code < 0x80) {
      Text += static_cast<char>(Code);
    } else if (Code < 0x800) {
      Text += static_cast<char>(0xC0 | (Code >> 6U));
      Text += static_cast<char>(0x80 | (Code & 0x3FU));
    } else {
      Text += static_cast<char>(0xE0 | (Code >> 12U));
      Text += static_cast<char>(0x80 | ((Code >> 6U) & 0x3FU));
      Text += static_cast<char>(0x80 | (Code & 0x3FU));
    }
  };
  // Every one has a 16-byte head: opcode, a byte, length, drawable, gc, x, y.
  constexpr std::size_t Head = 16;
  if (Length < Head) {
    return Text;
  }
  const unsigned Opcode = Request[0];
  const bool Wide = Opcode == X_PolyText16 || Opcode == X_ImageText16;
  // Appends Characters characters starting at byte At. A count that reaches past the request is
  // cut off at Length, so a short record gives less text instead of a read out of bounds.
  auto AppendString = [&](std::size_t At, std::size_t Characters) {
    for (std::size_t Index = 0; Index < Characters; ++Index) {
      if (Wide) {
        if (At + 2 * Index + 1 < Length) {
          // A 16-bit character is sent high byte first, whatever the byte order of the machine.
          AppendCharacter((unsigned{Request[At + 2 * Index]} << 8U) | Request[At + 2 * Index + 1]);
        }
      } else if (At + Index < Length) {
        AppendCharacter(Request[At + Index]);  // Latin-1, as the fonts of 8-bit text are
      }
    }
  };
  // ImageText carries a single string right after the head, and its character count is the head's
  // second byte.
  if (Opcode == X_ImageText8 || Opcode == X_ImageText16) {
    AppendString(Head, Request[1]);
    return Text;
  }
  // PolyText: items of (length, delta, string), or a font change (length 255 and 4 bytes).
  std::size_t At = Head;
  while (At + 1 < Length) {
    const std::size_t Characters = Request[At];
    if (Characters == 0) {
      break;  // padding
    }
    // Has to be tested before the string case, which would otherwise take 255 as a character
    // count. The 5 bytes skipped are the length byte and the 4-byte font id.
    if (Characters == 255) {
      At += 5;
      continue;
    }
    AppendString(At + 2, Characters);
    // Two bytes of length and delta, then the string. A 3-character item at 16 moves At to 21 for
    // 8-bit text and to 24 for 16-bit text.
    At += 2 + Characters * (Wide ? 2 : 1);
  }
  return Text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

VirtualDisplay::VirtualDisplay(int Width, int Height, const std::vector<std::string>& Options) {
  // The pipe carries the display number from the server. Close-on-exec keeps its ends out of
  // programs that are started without being handed one.
  std::array<int, 2> Pipe{};
  if (pipe2(Pipe.data(), O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
  }
  const int ReadEnd = Pipe[0];
  // Closes the read end on every way out, including the throws below.
  std::unique_ptr<int, void (*)(int*)> CloseRead(&Pipe[0], [](int* Fd) { close(*Fd); });
  {
    // The parent's copy of the write end must be closed before reading starts. While it stayed
    // open, read would never report end of file if the server died, and that failure would show
    // only as a timeout.
    std::unique_ptr<int, void (*)(int*)> CloseWrite(&Pipe[1], [](int* Fd) { close(*Fd); });
    LaunchOptions Server;
    Server.Arguments = {"Xvfb",      "-displayfd",
                        "3",         "-screen",
                        "0",         std::to_string(Width) + "x" + std::to_string(Height) + "x24",
                        "-nolisten", "tcp"};
    Server.Arguments.insert(Server.Arguments.end(), Options.begin(), Options.end());
    Server.InheritedDescriptor = Pipe[1];
    FServer = std::make_unique<ChildProcess>(Server);
  }
  // The server writes its display number and a newline once it accepts connections.
  std::string Number;
  const auto Deadline = Clock::now() + std::chrono::seconds(10);
  // A read can return just part of the number, so pieces are collected until the newline arrives.
  while (Number.empty() || Number.back() != '\n') {
    // Worked out anew each round, so that all waits together stay within the 10 s: after 3 s, poll
    // gets at most 7000 ms.
    const auto Left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now()).count();
    pollfd Wait{ReadEnd, POLLIN, 0};
    if (Left <= 0 || poll(&Wait, 1, static_cast<int>(Left)) <= 0) {
      throw std::runtime_error("Xvfb did not start within 10 s");
    }
    std::array<char, 32> Buffer{};
    const ssize_t Read = read(ReadEnd, Buffer.data(), Buffer.size());
    // 0 means end of file: no process holds the write end any more, so no number can follow.
    if (Read <= 0) {
      throw std::runtime_error("Xvfb ended before it had a display");
    }
    Number.append(Buffer.data(), static_cast<std::size_t>(Read));
  }
  // Drops the newline: "7\n" becomes ":7".
  Number.pop_back();
  FName = ":" + Number;
}

void VirtualDisplay::Signal(int Number) { kill(FServer->Pid(), Number); }

VirtualDisplay::~VirtualDisplay() {
  // Asked first, so that it removes its socket and lock file.
  FServer->Stop(std::chrono::seconds(5));
}

// ---------------------------------------------------------------------------------------------

struct XConnection::TState {
  Display* Connection = nullptr;
  Window Root = 0;
  // Grows only in MappedWindows and is never cleared, so a window mapped twice is listed twice,
  // and a destroyed one stays listed.
  std::vector<WindowId> Mapped;
};

// SubstructureNotifyMask on the root reports what happens to its direct children. The XSync makes
// sure the server has the selection before the constructor returns; without it, a window mapped
// right afterwards by another client could be missed.
XConnection::XConnection(const std::string& DisplayName) : F(std::make_unique<TState>()) {
  F->Connection = Open(DisplayName);
  F->Root = DefaultRootWindow(F->Connection);
  XSelectInput(F->Connection, F->Root, SubstructureNotifyMask);
  XSync(F->Connection, False);
}

// XCloseDisplay performs a final XSync, so the server has to be alive here; on a broken connection
// Xlib calls its I/O error handler, which by default ends the process.
XConnection::~XConnection() { XCloseDisplay(F->Connection); }

void XConnection::KillClient(WindowId Window) {
  XKillClient(F->Connection, Window);
  XSync(F->Connection, False);
}

std::vector<WindowId> XConnection::TopLevelWindows() {
  Window Root = 0;
  Window Parent = 0;
  Window* Children = nullptr;
  unsigned Count = 0;
  if (XQueryTree(F->Connection, F->Root, &Root, &Parent, &Children, &Count) == 0) {
    return {};
  }
  // The list belongs to Xlib, so it is copied before it is freed.
  std::vector<WindowId> Result(Children, Children + Count);
  XFree(Children);
  return Result;
}

// Makes two requests, and the window can vanish between them, so both are checked.
std::optional<WindowState> XConnection::StateOf(WindowId Window) {
  XWindowAttributes Attributes{};
  if (XGetWindowAttributes(F->Connection, Window, &Attributes) == 0) {
    return std::nullopt;
  }
  int X = 0;
  int Y = 0;
  ::Window Child = 0;
  // Translates the window's inner corner (0, 0) to the root. The x and y in Attributes would not
  // do: they are relative to the parent and refer to the border's outer corner.
  if (XTranslateCoordinates(F->Connection, Window, F->Root, 0, 0, &X, &Y, &Child) == 0) {
    return std::nullopt;
  }
  return WindowState{{X, Y, Attributes.width, Attributes.height},
                     Attributes.map_state == IsViewable};
}

std::optional<long> XConnection::ProcessIdOf(WindowId Window) {
  const auto Value = ReadProperty(F->Connection, Window, "_NET_WM_PID");
  if (!Value || Value->Type != XA_CARDINAL || Value->Format != 32 || Value->Items != 1) {
    return std::nullopt;
  }
  long Id = 0;
  // The checks above guarantee exactly one long in Bytes; memcpy reads it without relying on the
  // buffer's alignment.
  std::memcpy(&Id, Value->Bytes.data(), sizeof Id);
  return Id;
}

std::optional<std::string> XConnection::Utf8NameOf(WindowId Window) {
  const auto Value = ReadProperty(F->Connection, Window, "_NET_WM_NAME");
  // This atom's number is assigned by each server, so it has to be looked up, unlike the
  // predefined XA_STRING and XA_CARDINAL.
  if (!Value || Value->Type != XInternAtom(F->Connection, "UTF8_STRING", False) ||
      Value->Format != 8) {
    return std::nullopt;
  }
  return std::string(Value->Bytes.begin(), Value->Bytes.end());
}

std::optional<std::string> XConnection::NameOf(WindowId Window) {
  const auto Value = ReadProperty(F->Connection, Window, "WM_NAME");
  if (!Value || Value->Format != 8) {
    return std::nullopt;
  }
  // "UTF-8" is what Xlib names the encoding of a UTF-8 locale's text.
  if (Value->Type == XInternAtom(F->Connection, "UTF8_STRING", False) ||
      Value->Type == XInternAtom(F->Connection, "UTF-8", False)) {
    return std::string(Value->Bytes.begin(), Value->Bytes.end());
  }
  if (Value->Type != XA_STRING) {
    return std::nullopt;
  }
  std::string Text;
  // Latin-1 bytes equal the first 256 Unicode code points, so two UTF-8 bytes are enough: 0xFC
  // becomes C3 BC.
  for (const unsigned char Byte : Value->Bytes) {
    if (Byte < 0x80) {
      Text += static_cast<char>(Byte);
    } else {
      Text += static_cast<char>(0xC0U | (Byte >> 6U));
      Text += static_cast<char>(0x80U | (Byte & 0x3FU));
    }
  }
  return Text;
}

// Both limits stay empty when the window has no hints. Otherwise the flags decide, since a field
// whose flag is unset holds no limit the client has given.
SizeLimits XConnection::SizeLimitsOf(WindowId Window) {
  XSizeHints Hints{};
  long Supplied = 0;
  SizeLimits Limits;
  if (XGetWMNormalHints(F->Connection, Window, &Hints, &Supplied) == 0) {
    return Limits;
  }
  if ((Hints.flags & PMinSize) != 0) {
    Limits.Minimum = std::pair{Hints.min_width, Hints.min_height};
  }
  if ((Hints.flags & PMaxSize) != 0) {
    Limits.Maximum = std::pair{Hints.max_width, Hints.max_height};
  }
  return Limits;
}

std::vector<WindowId> XConnection::MappedWindows() {
  // XPending does not wait for events, so the loop takes what has arrived and stops. The root's
  // other substructure events, such as moves and unmaps, are read and dropped.
  while (XPending(F->Connection) > 0) {
    XEvent Event{};
    XNextEvent(F->Connection, &Event);
    if (Event.type == MapNotify) {
      F->Mapped.push_back(Event.xmap.window);
    }
  }
  return F->Mapped;
}

namespace {

struct ImageDeleter {
  // Frees the pixel data together with the structure.
  void operator()(XImage* Image) const { XDestroyImage(Image); }
};
using ImagePtr = std::unique_ptr<XImage, ImageDeleter>;

// XGetImage returns null on an error, for example when Area reaches beyond the screen;
// IgnoreErrors lets the call return so that this can be turned into an exception.
ImagePtr ReadScreen(Display* Connection, Window Root, const Rect& Area) {
  ImagePtr Image(XGetImage(Connection, Root, Area.Left, Area.Top, static_cast<unsigned>(Area.Width),
                           static_cast<unsigned>(Area.Height), AllPlanes, ZPixmap));
  if (!Image) {
    throw std::runtime_error("cannot read the screen's pixels");
  }
  return Image;
}

// Compares raw rows, padding included. Checking height and row length first keeps memcmp inside
// both buffers.
bool SamePixels(const XImage& A, const XImage& B) {
  return A.height == B.height && A.bytes_per_line == B.bytes_per_line &&
         std::memcmp(
             A.data, B.data,
             static_cast<std::size_t>(A.bytes_per_line) * static_cast<std::size_t>(A.height)) == 0;
}

// Splits pixels by the image's own masks: 0x336699 with a red mask of 0xFF0000 gives a red of
// 0x33. Source rows lie bytes_per_line apart, while Picture.Pixels has no gaps, so Index simply
// runs on from row to row.
bmp::Image Decode(XImage& Image) {
  const int RedShift = ShiftOf(Image.red_mask);
  const int GreenShift = ShiftOf(Image.green_mask);
  const int BlueShift = ShiftOf(Image.blue_mask);
  bmp::Image Picture(Image.width, Image.height, {});
  // The usual layout of a 24-bit screen, read directly; anything else pixel by pixel.
  const bool Direct = Image.bits_per_pixel == 32 && Image.byte_order == LSBFirst &&
                      std::endian::native == std::endian::little;
  auto Index = Picture.Pixels.begin();
  for (int Y = 0; Y < Image.height; ++Y) {
    const char* Row = Image.data + static_cast<std::ptrdiff_t>(Y) * Image.bytes_per_line;
    for (int X = 0; X < Image.width; ++X, ++Index) {
      unsigned long Pixel = 0;
      if (Direct) {
        std::uint32_t Value = 0;
        std::memcpy(&Value, Row + static_cast<std::ptrdiff_t>(X) * 4, sizeof Value);
        Pixel = Value;
      } else {
        Pixel = XGetPixel(&Image, X, Y);
      }
      *Index = {static_cast<std::uint8_t>((Pixel & Image.red_mask) >> RedShift),
                static_cast<std::uint8_t>((Pixel & Image.green_mask) >> GreenShift),
                static_cast<std::uint8_t>((Pixel & Image.blue_mask) >> BlueShift)};
    }
  }
  return Picture;
}

}  // namespace

bmp::Image XConnection::Screenshot(const Rect& Area) {
  // The temporary image lives until the end of the full expression, so Decode can read it by
  // reference.
  return Decode(*ReadScreen(F->Connection, F->Root, Area));
}

// Each capture is compared with the one just before it: captures A, B, B return B after three
// reads. A difference makes the newer capture the next reference, until the deadline.
bmp::Image XConnection::SteadyScreenshot(const Rect& Area) {
  const auto Deadline = Clock::now() + std::chrono::seconds(10);
  ImagePtr Last = ReadScreen(F->Connection, F->Root, Area);
  while (Clock::now() < Deadline) {
    ImagePtr Next = ReadScreen(F->Connection, F->Root, Area);
    if (SamePixels(*Last, *Next)) {
      return Decode(*Next);
    }
    Last = std::move(Next);
  }
  throw std::runtime_error("the screen did not settle within 10 s");
}

void XConnection::SendDeleteWindow(WindowId Window) {
  SendWmDeleteWindow(*F->Connection, Window);
  XSync(F->Connection, False);
}

// The server refuses the focus to a window that is not viewable. IgnoreErrors swallows that error,
// so the caller is not told.
void XConnection::Focus(WindowId Window) {
  XSetInputFocus(F->Connection, Window, RevertToPointerRoot, CurrentTime);
  XSync(F->Connection, False);
}

// Fetches the whole keyboard map, rewrites it in memory and sends back the keys that differ. The
// names are Xlib keysym names; an unknown name, or a From that no key types, throws before
// anything is changed.
void XConnection::RemapKey(const std::string& From, const std::string& To) {
  const KeySym FromSymbol = XStringToKeysym(From.c_str());
  const KeySym ToSymbol = XStringToKeysym(To.c_str());
  const KeyCode Target = XKeysymToKeycode(F->Connection, FromSymbol);
  if (FromSymbol == NoSymbol || ToSymbol == NoSymbol || Target == 0) {
    throw std::invalid_argument("RemapKey: no key types " + From + ", or no keysym " + To);
  }
  int FirstCode = 0;
  int LastCode = 0;
  XDisplayKeycodes(F->Connection, &FirstCode, &LastCode);
  int SymbolsPerKey = 0;
  std::unique_ptr<KeySym, int (*)(void*)> Map(
      XGetKeyboardMapping(F->Connection, static_cast<KeyCode>(FirstCode), LastCode - FirstCode + 1,
                          &SymbolsPerKey),
      XFree);
  for (int Code = FirstCode; Code <= LastCode; ++Code) {
    // The map is one flat array of SymbolsPerKey entries a key: with FirstCode 8 and 7 symbols a
    // key, code 38 starts at entry 210.
    KeySym* Symbols = Map.get() + static_cast<std::ptrdiff_t>(Code - FirstCode) * SymbolsPerKey;
    bool Changed = false;
    for (int Level = 0; Level < SymbolsPerKey; ++Level) {
      // To on no other key, so that tools that type To by name press the Target key.
      const KeySym Wanted =
          Code == Target ? ToSymbol : (Symbols[Level] == ToSymbol ? NoSymbol : Symbols[Level]);
      Changed = Changed || Symbols[Level] != Wanted;
      Symbols[Level] = Wanted;
    }
    if (Changed) {
      // Sent only for changed keys, because each change makes the server notify its clients of a
      // new mapping.
      XChangeKeyboardMapping(F->Connection, Code, SymbolsPerKey, Symbols, 1);
    }
  }
  XSync(F->Connection, False);
}

// ---------------------------------------------------------------------------------------------

struct DrawnTextRecorder::TState {
  // RECORD needs two connections: one to set up the recording, one that delivers it.
  Display* Control = nullptr;
  Display* Data = nullptr;
  XRecordContext Context = 0;
  // Set by Intercept when the server's start-of-data record arrives; the constructor waits for it.
  bool Started = false;
  std::string Text;

  TState() = default;
  TState(const TState&) = delete;
  TState& operator=(const TState&) = delete;
  // The constructor can throw after any step, so each part is released only if it exists. The
  // context goes first, while the Control connection that frees it is still open.
  ~TState() {
    if (Context != 0) {
      XRecordDisableContext(Control, Context);
      XRecordFreeContext(Control, Context);
      XSync(Control, False);
    }
    if (Data != nullptr) {
      XCloseDisplay(Data);
    }
    if (Control != nullptr) {
      XCloseDisplay(Control);
    }
  }

  // Runs while Xlib processes replies on Data. Closure is the TState itself, whose address stays
  // fixed because the recorder holds it by unique_ptr.
  static void Intercept(XPointer Closure, XRecordInterceptData* Record) {
    auto& State = *reinterpret_cast<TState*>(Closure);
    if (Record->category == XRecordStartOfData) {
      State.Started = true;
    } else if (Record->category == XRecordFromClient) {
      // data_len counts 4-byte units, while TextOfRequest wants bytes.
      State.Text += TextOfRequest(Record->data, std::size_t{Record->data_len} * 4);
    }
    XRecordFreeData(Record);
  }
};

DrawnTextRecorder::DrawnTextRecorder(const std::string& DisplayName)
    : F(std::make_unique<TState>()) {
  F->Control = Open(DisplayName);
  F->Data = Open(DisplayName);
  int Major = 0;
  int Minor = 0;
  if (XRecordQueryVersion(F->Control, &Major, &Minor) == 0) {
    throw std::runtime_error("the X server has no RECORD extension");
  }
  std::unique_ptr<XRecordRange, int (*)(void*)> Range(XRecordAllocRange(), XFree);
  // The four text requests have consecutive opcodes, so one range covers them all.
  Range->core_requests.first = X_PolyText8;
  Range->core_requests.last = X_ImageText16;
  XRecordClientSpec Clients = XRecordAllClients;  // also those that connect later
  XRecordRange* Ranges = Range.get();
  F->Context = XRecordCreateContext(F->Control, 0, &Clients, 1, &Ranges, 1);
  if (F->Context == 0) {
    throw std::runtime_error("cannot create a RECORD context");
  }
  // The server does not order requests from different connections, so the context must exist there
  // before Data asks to enable it.
  XSync(F->Control, False);
  // The asynchronous form returns at once; the plain one would block until the recording was
  // disabled.
  if (XRecordEnableContextAsync(F->Data, F->Context, &TState::Intercept,
                                reinterpret_cast<XPointer>(F.get())) == 0) {
    throw std::runtime_error("cannot enable the RECORD context");
  }
  // Recording has begun when the server says so.
  const auto Deadline = Clock::now() + std::chrono::seconds(10);
  while (!F->Started) {
    if (Clock::now() >= Deadline) {
      throw std::runtime_error("RECORD did not start within 10 s");
    }
    XRecordProcessReplies(F->Data);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

DrawnTextRecorder::~DrawnTextRecorder() = default;

// Returns a copy of all text since the recording began, not just what is new since the last call.
std::string DrawnTextRecorder::Text() {
  // The server can hold recorded requests back until it has something else to send; a round
  // trip on the other connection gives it that.
  XSync(F->Control, False);
  XRecordProcessReplies(F->Data);
  return F->Text;
}

}  // namespace window_test
