#include "hosts/controls/model/shared_strings.h"

#include <mutex>

#include "common/base/exceptions.h"

namespace {

// Wording of our own; the ids are those the controls and the editor framework ask for.
constexpr tqc::StringTableEntry kSharedStrings[] = {
    // Names of the colour palette's forty colours.
    {5000, 0, "Black"},
    {5001, 0, "Brick"},
    {5002, 0, "Deep Teal"},
    {5003, 0, "Forest Green"},
    {5004, 0, "Navy"},
    {5005, 0, "Dark Blue"},
    {5006, 0, "Indigo"},
    {5007, 0, "Charcoal"},
    {5008, 0, "Dark Red"},
    {5009, 0, "Orange"},
    {5010, 0, "Olive"},
    {5011, 0, "Green"},
    {5012, 0, "Teal"},
    {5013, 0, "Blue"},
    {5014, 0, "Slate Blue"},
    {5015, 0, "Dark Grey"},
    {5016, 0, "Red"},
    {5017, 0, "Apricot"},
    {5018, 0, "Lime Green"},
    {5019, 0, "Sea Green"},
    {5020, 0, "Aquamarine"},
    {5021, 0, "Steel Blue"},
    {5022, 0, "Purple"},
    {5023, 0, "Grey"},
    {5024, 0, "Pink"},
    {5025, 0, "Gold"},
    {5026, 0, "Yellow"},
    {5027, 0, "Bright Green"},
    {5028, 0, "Turquoise"},
    {5029, 0, "Pale Cyan"},
    {5030, 0, "Plum"},
    {5031, 0, "Silver"},
    {5032, 0, "Misty Rose"},
    {5033, 0, "Tan"},
    {5034, 0, "Light Yellow"},
    {5035, 0, "Pale Green"},
    {5036, 0, "Pale Turquoise"},
    {5037, 0, "Slate Grey"},
    {5038, 0, "Lavender"},
    {5039, 0, "White"},
    // Colour palette entries and the text of a default colour.
    {5050, 0, "More Colours..."},
    {5051, 0, "Automatic"},
    // Info pane of the property tree when no row has the focus.
    {5500, 0, "No property selected"},
    {5501, 0, "Select a property to read its description here."},
    // The editor framework's window-list entry and the menu bar's title.
    {5529, 0, "&Windows..."},
    {5530, 0, "Menu Bar"},
    // Size confirmation of matrices with many elements.
    {5533, 0, "The matrix will hold 4096 elements or more, which can make editing slow.\nDo you want to go on?"},
    // The undo history's status texts (the number of actions chosen).
    {5600, 0, "Undo %d Actions"},
    {5601, 0, "Redo %d Actions"},
    // The two entries of a boolean row.
    {6000, 0, "True"},
    {6001, 0, "False"},
    // The orientations of a canvas object, in the order of the commands that set them (1, 3, 2, 4).
    {6002, 0, "Left to right"},
    {6003, 0, "Right to left"},
    {6004, 0, "Top to bottom"},
    {6005, 0, "Bottom to top"},
    // Info text of an enumeration: its description and its number of entries.
    {6006, 0, "%s\nEntries: %i"},
    // Default tooltip of an edit's browse button.
    {6007, 0, "Browse..."},
    // Commands of the drawing framework: text, then description where there is one.
    {7000, 0, "&Undo"},
    {7001, 0, "Undo the last action"},
    {7002, 0, "&Redo"},
    {7003, 0, "Redo the last action undone"},
    {7004, 0, "&Copy"},
    {7005, 0, "Copy the selection to the clipboard"},
    {7006, 0, "&Paste"},
    {7007, 0, "Insert what the clipboard holds"},
    {7008, 0, "Cu&t"},
    {7009, 0, "Move the selection to the clipboard"},
    {7010, 0, "&Delete"},
    {7011, 0, "Delete the selection"},
    {7012, 0, "Select &All"},
    {7013, 0, "Select every object"},
    {7014, 0, "Transparent"},
    {7015, 0, "Draw the object without its background"},
    {7016, 0, "Order"},
    {7017, 0, "Bring to Front"},
    {7018, 0, "Send to Back"},
    {7019, 0, "Bring Forward"},
    {7020, 0, "Send Backward"},
    {7021, 0, "Orientation"},
    {7022, 0, "Rotate"},
    {7023, 0, "Next Orientation"},
    {7024, 0, "Previous Orientation"},
    {7025, 0, "Opposite Orientation"},
    {7026, 0, "Add Bend Point"},
    {7027, 0, "Split Bend Point"},
    {7028, 0, "Remove Bend Point"},
    {7029, 0, "Drag"},
    {7030, 0, "Select Links"},
    {7031, 0, "Align Left"},
    {7032, 0, "Align the selected objects on their left edges"},
    {7033, 0, "Align Right"},
    {7034, 0, "Align the selected objects on their right edges"},
    {7035, 0, "Align Top"},
    {7036, 0, "Align the selected objects on their top edges"},
    {7037, 0, "Align Bottom"},
    {7038, 0, "Align the selected objects on their bottom edges"},
    {7039, 0, "Align"},
    // Names of the undoable actions.
    {7500, 0, "Move"},
    {7501, 0, "Move Handle"},
    {7502, 0, "Change Property"},
    {7503, 0, "Add Link"},
    {7504, 0, "Change Order"},
    {7505, 0, "Change Orientation"},
    {7506, 0, "Add Bend Point"},
    {7507, 0, "Remove Bend Point"},
    {7508, 0, "Align"},
    {7509, 0, "Resize"},
};

const char* LookupSharedString(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kSharedStrings, id, language);
}

// Any address of this library serves as its module handle.
const char kModuleToken = 0;

}  // namespace

tqc::ModuleHandle TQShared_GetModuleHINSTANCE()
{
    static std::once_flag registered;
    std::call_once(registered, [] { tqc::RegisterStringTable(&kModuleToken, LookupSharedString); });
    return &kModuleToken;
}

namespace tqc {

void LoadSharedString(CTQString& text, unsigned id)
{
    if (!text.LoadString(TQShared_GetModuleHINSTANCE(), id))
        throw CTQLogicException("String resource not found");
}

}  // namespace tqc
