// Memory that runs out while a panel reads: the fault is told, and the window stays as it was.
#include <QComboBox>

#include "tests/support/child_process.h"
#include "tests/ui/ui_fixture.h"

namespace quorvel::test {
namespace {

class ReadMemoryTest : public WindowTest {
protected:
    // What the window shows: every label, box and list, in the order of the widget tree.
    std::string Shown() const {
        std::string shown;
        for (const QWidget* widget : window->findChildren<QWidget*>()) {
            if (const auto* label = qobject_cast<const QLabel*>(widget))
                shown += label->text().toStdString();
            else if (const auto* box = qobject_cast<const QLineEdit*>(widget))
                shown += box->text().toStdString();
            else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
                shown += combo->currentText().toStdString() + "/" + std::to_string(combo->count());
            else if (qobject_cast<const QListWidget*>(widget) != nullptr)
                for (const std::string& row : Rows(widget->objectName()))
                    shown += row + ";";
            else
                continue;
            shown += "|";
        }
        return shown;
    }
};

TEST_F(ReadMemoryTest, EveryPanelTellsItAndKeepsWhatItShowed) {
    if (kSanitizerReservesMemory)
        GTEST_SKIP() << kNoLimitUnderSanitizer;
    // An SMF start, so the whole file must be read: a gigabyte, more than the limit leaves.
    const std::string huge = dir / "huge.smf";
    WriteSparseFile(huge, "C3DMODEL\r\n4\r\n", std::uintmax_t{1} << 30);
    const std::string animated = Model("walk.smf", {{"Body", 3, 2, 1}, {"Arm", 3, 2, 1}});
    const std::string frame = Model("frame.smf", {{"Body", 3, 1, 1}});

    struct Case {
        int mode;
        QString open; // the button that reads a file, or Add for a list
        QString save; // a list's Save, which reads the listed files
    };
    const Case cases[] = {
        {0, QStringLiteral("cmdFormat_0"), {}},
        {1, QStringLiteral("cmdRip_0"), {}},
        {3, QStringLiteral("cmdStrip_0"), {}},
        {2, QStringLiteral("cmdAni_0"), QStringLiteral("cmdAni_5")},
        {4, QStringLiteral("cmdMerge_0"), QStringLiteral("cmdMerge_3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open.toStdString());
        Trigger(QStringLiteral("menuMode_%1").arg(c.mode));
        if (c.save.isEmpty())
            OpenIn(c.open, animated); // the model that must stay
        else
            AddTo(c.open, {frame, huge});
        ASSERT_TRUE(TakeMessages().empty());
        const std::string before = Shown();

        const ChildEnd child = RunWithAddressSpace(std::size_t{64} << 20, [&] {
            // A large file is read in the background while the window takes events; a forked
            // child has none of the painting threads of its parent, so its window paints nothing.
            window->setUpdatesEnabled(false);
            if (c.save.isEmpty())
                OpenIn(c.open, huge);
            else
                Click(c.save);
            std::string said;
            for (const Message& message : TakeMessages())
                said += message.title + ": " + message.text + "\n";
            return said + (Shown() == before ? "as it was" : "changed: " + Shown());
        });
        EXPECT_EQ(child.signal, 0);
        EXPECT_EQ(child.said, "Source read error: Not enough memory to read\r\n" + huge + "\nas it was");
    }
}

} // namespace
} // namespace quorvel::test
