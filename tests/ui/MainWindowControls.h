/*
 * Looks up the main window's controls by object name and keeps a typed pointer to each, so that
 * tests can reach them without access to the window's members. The lookups run once, in the
 * constructor, and a control that is missing or of another type is reported as a test failure at
 * that point. The pointers are borrowed from the window and are good only as long as it lives.
 */
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QWidget>
#include <gtest/gtest.h>

namespace tolm {

// The main window's controls, found by their object names as a user's tools would find them:
// the window keeps them to itself.
class MainWindowControls {
public:
    // The form must have built its controls before this runs, because nothing is looked up again
    // later. A fixture that holds both therefore has to declare the form first.
    explicit MainWindowControls(QWidget& form)
        : Panel1(find<QLabel>(form, "Panel1"))
        , ComboBox1(find<QComboBox>(form, "ComboBox1"))
        , Bevel1(find<QFrame>(form, "Bevel1"))
        , RadioButton1(find<QRadioButton>(form, "RadioButton1"))
        , RadioButton3(find<QRadioButton>(form, "RadioButton3"))
        , RadioButton2(find<QRadioButton>(form, "RadioButton2"))
        , Bevel2(find<QFrame>(form, "Bevel2"))
        , RadioButton7(find<QRadioButton>(form, "RadioButton7"))
        , RadioButton4(find<QRadioButton>(form, "RadioButton4"))
        , RadioButton5(find<QRadioButton>(form, "RadioButton5"))
        , RadioButton8(find<QRadioButton>(form, "RadioButton8"))
        , Bevel3(find<QFrame>(form, "Bevel3"))
        , CheckBox1(find<QCheckBox>(form, "CheckBox1"))
        , CheckBox2(find<QCheckBox>(form, "CheckBox2"))
        , Button1(find<QPushButton>(form, "Button1"))
        , Button2(find<QPushButton>(form, "Button2"))
        , Button3(find<QPushButton>(form, "Button3"))
        , Button4(find<QPushButton>(form, "Button4"))
        , Image1(find<QLabel>(form, "Image1"))
        , StatusBar1(find<QStatusBar>(form, "StatusBar1"))
    { }

    // The pointers are constant but the controls are not: a test may click or fill them, and must
    // not delete them.
    QLabel* const Panel1;
    QComboBox* const ComboBox1;
    QFrame* const Bevel1;
    QRadioButton* const RadioButton1;
    QRadioButton* const RadioButton3;
    QRadioButton* const RadioButton2;
    QFrame* const Bevel2;
    QRadioButton* const RadioButton7;
    QRadioButton* const RadioButton4;
    QRadioButton* const RadioButton5;
    QRadioButton* const RadioButton8;
    QFrame* const Bevel3;
    QCheckBox* const CheckBox1;
    QCheckBox* const CheckBox2;
    QPushButton* const Button1;
    QPushButton* const Button2;
    QPushButton* const Button3;
    QPushButton* const Button4;
    QLabel* const Image1;
    QStatusBar* const StatusBar1;

private:
    template <typename T> static T* find(QWidget& form, const char* name)
    {
        // Only direct children count, so a control moved into a container inside the window is no
        // longer found. The type is part of the search too: a QLabel named "Bevel1" is found as a
        // QFrame, its base class, but not as a QPushButton.
        T* found = form.findChild<T*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
        // The failure is not fatal, since a fatal one needs a function that returns nothing. The
        // lookups of the other controls go on and the pointer stays null.
        if (!found)
            ADD_FAILURE() << "the main window has no " << name;
        return found;
    }
};

} // namespace tolm
