// The About window: the plug-in's author, the file version of its library as
// installed under the editor's plug-in home folder, and the project page as a
// link that the system shell opens.
#pragma once

#include "toolkit/Form.h"
#include "toolkit/GroupBox.h"
#include "toolkit/Label.h"
#include "toolkit/LinkLabel.h"
#include "toolkit/TableLayoutPanel.h"

namespace shell {

class AboutDialog : public toolkit::Form {
public:
    // Lays the window out, then reads the version of home\Corvane\Corvane.dll
    // once; the window is not shown yet.
    AboutDialog();

    using Form::Dispose;
    void Dispose(bool disposing) override;

    toolkit::GroupBox groupBox1;
    toolkit::TableLayoutPanel tableLayoutPanel1;
    toolkit::TableLayoutPanel tableLayoutPanel2;
    toolkit::Label label1;
    toolkit::TableLayoutPanel tableLayoutPanel3;
    toolkit::Label label2;
    toolkit::TableLayoutPanel tableLayoutPanel4;
    toolkit::Label label3;
    toolkit::TableLayoutPanel tableLayoutPanel5;
    toolkit::TableLayoutPanel tableLayoutPanel6;
    toolkit::Label label4;
    toolkit::TableLayoutPanel tableLayoutPanel7;
    toolkit::LinkLabel linkLabel1;
    toolkit::Label LblVersion;

private:
    void BuildLayout();
    void LinkLabel1_LinkClicked(toolkit::Control& sender, toolkit::LinkClickedEventArgs& e);
};

}  // namespace shell
