// The message dialog (with its Cancel button) and the naming dialog with a refused name, as the
// editor shows them in a window through OpenGL, grabbed from the X screen at the smallest zoom,
// at zoom 1 and at the largest zoom the display allows (<build>/editor-pages/opengl).

#include "EditorTestSupport.h"
#include "ScreenGrab.h"
#include "ui/editor/PluginEditor.h"
#include "ui/toolkit/dialogs/MessageDialog.h"
#include "ui/toolkit/dialogs/SimpleTextInputDialog.h"

using namespace orvelle::edtest;
using brc::PanelID;
namespace Palette = brc::Palette;

class DialogShots : public ShotSuite<>
{
protected:
    DialogShots() : ShotSuite (juce::File (ORVELLE_EDITOR_SHOTS_DIR).getChildFile ("opengl")) {}

    /** The editor's area of the screen once every fade has ended and the button (in accent,
        at full opacity) is drawn. */
    juce::Image shoot (const juce::String& name, juce::Rectangle<int> button)
    {
        return ShotSuite::shoot (name, [button] (const juce::Image& image)
        {
            return orvelle::uitest::countNear (image, button, Palette::accent, 30) > button.getWidth() * button.getHeight() / 3;
        }, ShotWait::repaintingEachTry (100));
    }

    /** The dialog's box in the grabbed picture. */
    juce::Rectangle<int> boxOf (brc::DialogBase& dialog)
    {
        return editor().getLocalArea (&dialog, dialog.getDialogBox().toNearestInt());
    }
};

TEST_F (DialogShots, TheMessageAndNamingDialogsAtTheSmallestOneAndTheLargestZoom)
{
    auto& ed = openOnScreen();
    window().setPanel (PanelID::soundDesign);

    brc::MessageDialog confirm (engine(), brc::MessageDialog::warning);
    confirm.setTitle ("Delete group?");
    confirm.setMessage ("The group \"Drums\" and its 12 samples leave the library. This cannot be undone.");
    confirm.setCancelVisible (true);

    brc::SimpleTextInputDialog naming (engine(), "Rename Group");
    naming.descriptionLabel.setText ("Give the group a new name.", juce::sendNotificationSync);
    naming.validator = [] (const juce::String&, juce::Label& error)
    {
        error.setText ("A group with that name exists.", juce::sendNotificationSync);
        return false;
    };

    for (const auto& [zoom, label] : shotZooms())
    {
        SCOPED_TRACE (label);
        ed.setZoom (zoom);
        settle();
        const juce::String suffix = "-zoom-" + juce::String (label);

        editor().showDialog (&confirm);
        const auto box = boxOf (confirm);
        const auto ok = editor().getLocalArea (&confirm.okButton, confirm.okButton.getLocalBounds());
        const auto cancel = editor().getLocalArea (&confirm.cancelButton, confirm.cancelButton.getLocalBounds());
        const auto shot = shoot ("dialog-message-with-cancel" + suffix, ok);
        // Title, message, the accent OK button and the Cancel outline inside the box; the box
        // inside the editor.
        EXPECT_TRUE (editor().getLocalBounds().contains (box));
        EXPECT_TRUE (box.contains (ok) && box.contains (cancel));
        EXPECT_GT (orvelle::uitest::countNear (shot, ok, Palette::accent, 30), ok.getWidth() * ok.getHeight() / 3);
        EXPECT_GT (orvelle::uitest::countNear (shot, cancel, Palette::slate, 40), 10);
        EXPECT_GT (orvelle::uitest::countNear (shot, box, Palette::text, 40), 30);
        editor().hideDialog (&confirm);

        editor().showDialog (&naming);
        naming.editor.setText ("Drums", true);
        orvelle::test::flushMessages(); // the field announces its text asynchronously (and clears the error)
        naming.submit();
        ASSERT_TRUE (naming.errorLabel.isVisible());
        const auto nameBox = boxOf (naming);
        const auto error = editor().getLocalArea (&naming.errorLabel, naming.errorLabel.getLocalBounds());
        const auto save = editor().getLocalArea (&naming.saveButton, naming.saveButton.getLocalBounds());
        const auto named = shoot ("dialog-naming-refused" + suffix, save);
        EXPECT_TRUE (editor().getLocalBounds().contains (nameBox));
        EXPECT_TRUE (nameBox.contains (error) && nameBox.contains (save));
        EXPECT_GT (orvelle::uitest::countNear (named, error, Palette::accent, 40), 20) << "the error line is drawn";
        EXPECT_GT (orvelle::uitest::countNear (named, save, Palette::accent, 30), save.getWidth() * save.getHeight() / 3);
        editor().hideDialog (&naming);
    }
}
