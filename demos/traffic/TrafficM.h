// The main window of Traffic: two three-lamp signals stepped through a list of sequence lines
// on a timer, the list and its editing controls on a panel that the user shows or hides, and
// the settings kept through one TVellum under the current user's
// "SOFTWARE\PELTON\TVELLUM\TRAFFIC".
//
// The program's state lives in the controls: the lines of lbTraffic (the sequence), its
// selection (the current step, -1 for none), whether Timer1 is on (running), Timer1's interval
// (the current step's duration) and btnDisplay's Tag (the list panel: 0 hidden, 1 shown).
#pragma once

#include <vcl/gui/Buttons.h>
#include <vcl/gui/ExtCtrls.h>
#include <vcl/gui/Forms.h>
#include <vcl/gui/StdCtrls.h>
#include <vellum/Tvellum.h>

class TfrmTrafficMain : public vcl::TForm {
 public:
  explicit TfrmTrafficMain(vcl::TComponent* AOwner);

  // Components, in their declared order; all owned by the form.
  vellum::TVellum* Vellum1;
  vcl::TPanel* Panel2;
  vcl::TShape* L1;
  vcl::TShape* L2;
  vcl::TShape* L3;
  vcl::TPanel* Panel3;
  vcl::TShape* L4;
  vcl::TShape* L5;
  vcl::TShape* L6;
  vcl::TSpeedButton* SpeedButton1;
  vcl::TButton* btnDisplay;
  vcl::TTimer* Timer1;
  vcl::TButton* btnStart;
  vcl::TPanel* pnlTraffic;
  vcl::TListBox* lbTraffic;
  vcl::TEdit* edTraffic;
  vcl::TButton* btnEdit;
  vcl::TButton* btnAdd;
  vcl::TButton* btnDel;

  // Event handlers. btnDisplayClick and btnStartClick toggle their state only when given a
  // Sender; with none they only bring the display in line with the state.
  void FormShow(vcl::TObject* Sender);
  void FormCloseQuery(vcl::TObject* Sender, bool& CanClose);
  void SpeedButton1Click(vcl::TObject* Sender);
  // Applies the selected line: the edit box shows it, its interval goes to Timer1 and its
  // colour identifiers to the lamps. Raises vcl::EConvertError for an interval that is no
  // integer, after the edit box shows the line and before anything else changes.
  void lbTrafficClick(vcl::TObject* Sender);
  void Timer1Timer(vcl::TObject* Sender);
  void btnDisplayClick(vcl::TObject* Sender);
  void btnStartClick(vcl::TObject* Sender);
  void btnAddClick(vcl::TObject* Sender);
  void btnDelClick(vcl::TObject* Sender);
  void btnEditClick(vcl::TObject* Sender);

 protected:
  const char* ClassName() const override { return "TfrmTrafficMain"; }

 private:
  // The lamp for identifier number N (1 to 6), found by its name "L" followed by N.
  vcl::TShape* Lamp(int N) const;
};

// The program's one form, made by the main block.
extern TfrmTrafficMain* frmTrafficMain;
