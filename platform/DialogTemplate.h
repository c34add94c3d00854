#pragma once

#include <cstdint>

// Dialog templates held as data: a table of controls placed in dialog units. A horizontal dialog
// unit is a quarter of the dialog font's average character width, a vertical one an eighth of its
// height. Template order is tab order.
namespace platform {

enum class ControlKind {
    GroupBox,
    StaticText,
    Edit,          // single-line edit box
    MultiLineEdit, // line breaks given and taken as "\r\n"
    DropDownList,  // non-editable combo box with item data
    CheckBox,      // auto check box
    RadioButton,   // auto radio button; a group starts at a control with kGroup
    PushButton,
    UpDown, // arrows beside a buddy edit box holding a number
    Icon,   // image resource by number
    Bitmap, // image resource by number
};

// Control styles of note.
enum ControlStyle : uint32_t {
    kTabStop = 1u << 0,
    kGroup = 1u << 1,
    kAlignRight = 1u << 2,  // text right-aligned (static, edit) or laid out from the right
    kNumbersOnly = 1u << 3, // edit accepts digits only from the keyboard
    kAutoHScroll = 1u << 4,
    kAutoVScroll = 1u << 5,
    kVScroll = 1u << 6,
    kTextLeft = 1u << 7,    // check or radio mark to the right of its text
    kButtonRight = 1u << 8, // check box text right-aligned
    kWantReturn = 1u << 9,  // Enter in a multi-line edit inserts a line break
    kUpDownWrap = 1u << 10,
    kUpDownSetBuddyInt = 1u << 11,
    kUpDownArrowKeys = 1u << 12,
    kUpDownNoThousands = 1u << 13,
    kDefaultButton = 1u << 14,
};

struct ControlTemplate {
    int id; // -1 for controls the code never addresses
    ControlKind kind;
    const char* text; // UTF-8; for Icon and Bitmap the image's name for screen readers
    int x, y, cx, cy; // dialog units
    uint32_t style;   // ControlStyle bits
    int imageId;      // resource number for Icon and Bitmap, else 0
};

struct DialogTemplate {
    int id;
    const char* caption;
    int cx, cy; // dialog units
    bool centered;
    const ControlTemplate* controls;
    int controlCount;
};

// An image resource: encoded bytes (PNG or SVG) under a number.
struct ImageResource {
    int id;
    const uint8_t* bytes;
    int size;
};

// One entry of the compiled-in version table.
struct VersionString {
    const char* key;
    const char* value;
};

struct VersionTable {
    const char* name; // e.g. "000904b0"
    const VersionString* strings;
    int count;
};

// What the program's instance handle stands for: its resources.
struct Resources {
    const DialogTemplate* const* dialogs;
    int dialogCount;
    const ImageResource* images;
    int imageCount;
    const VersionTable* version; // null: the program has no version resource
};

using Instance = const Resources*;

} // namespace platform
