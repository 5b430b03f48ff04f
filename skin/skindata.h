// TSkinData: the skin component of a window. The window definition creates it (a hidden, zero-size
// widget) and sets its properties; while `Active`, it draws the skin's frame, title bar and
// controls on the windows of the application (or only on its own window, with sfThisForm).
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class TSkinFrame;

class TSkinData : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool Active READ Active WRITE setActive)
  Q_PROPERTY(TSkinFormtype SkinFormtype READ SkinFormtype WRITE setSkinFormtype)
  Q_PROPERTY(TSkinControls SkinControls READ SkinControls WRITE setSkinControls)
  Q_PROPERTY(int DisableTag READ DisableTag WRITE setDisableTag)
  Q_PROPERTY(TSkinOptions Options READ Options WRITE setOptions)
  Q_PROPERTY(bool MenuUpdate READ MenuUpdate WRITE setMenuUpdate)
  Q_PROPERTY(bool MenuMerge READ MenuMerge WRITE setMenuMerge)
  Q_PROPERTY(QStringList Skin3rd READ Skin3rd WRITE setSkin3rd)
  Q_PROPERTY(QString SkinStore READ SkinStore WRITE setSkinStore)
  Q_PROPERTY(QString Version READ Version WRITE setVersion)

 public:
  // Which windows the skin draws: every window and dialog of the application, or only the
  // window that carries this component.
  enum TSkinFormtype { sfMainform, sfThisForm };
  Q_ENUM(TSkinFormtype)

  // The kinds of controls the skin draws. Kinds that have no Qt counterpart (xcControlbar) or
  // no drawing in the stored skin are accepted and have no effect.
  enum TSkinControl {
    xcMainMenu = 1 << 0,
    xcPopupMenu = 1 << 1,
    xcToolbar = 1 << 2,
    xcControlbar = 1 << 3,
    xcCombo = 1 << 4,
    xcCheckBox = 1 << 5,
    xcRadioButton = 1 << 6,
    xcProgress = 1 << 7,
    xcScrollbar = 1 << 8,
    xcEdit = 1 << 9,
    xcButton = 1 << 10,
    xcBitBtn = 1 << 11,
    xcSpeedButton = 1 << 12,
    xcSpin = 1 << 13,
    xcPanel = 1 << 14,
    xcGroupBox = 1 << 15,
    xcStatusBar = 1 << 16,
    xcTab = 1 << 17,
    xcTrackBar = 1 << 18,
    xcSystemMenu = 1 << 19,
  };
  Q_DECLARE_FLAGS(TSkinControls, TSkinControl)
  Q_FLAG(TSkinControls)

  // Extras. xoCaptionButtonHint gives the title-bar buttons their hints "Minimize" and "Close";
  // xoPreview and xoToolbarBK are accepted and have no effect on these windows.
  enum TSkinOption { xoPreview = 1 << 0, xoToolbarBK = 1 << 1, xoCaptionButtonHint = 1 << 2 };
  Q_DECLARE_FLAGS(TSkinOptions, TSkinOption)
  Q_FLAG(TSkinOptions)

  explicit TSkinData(QWidget* parent = nullptr);

  bool Active() const { return active_; }
  // On: frames the shown windows now and every other one as it shows. Off: gives every window
  // back its plain look and the desktop's frame.
  void setActive(bool active);
  TSkinFormtype SkinFormtype() const { return formtype_; }
  void setSkinFormtype(TSkinFormtype formtype);
  // The three settings below take effect at once on the windows already framed.
  TSkinControls SkinControls() const { return controls_; }
  void setSkinControls(TSkinControls controls);
  // A widget whose dynamic property `tag` equals this is left alone, with the widgets inside it.
  int DisableTag() const { return disableTag_; }
  void setDisableTag(int tag);
  TSkinOptions Options() const { return options_; }
  void setOptions(TSkinOptions options);
  bool MenuUpdate() const { return menuUpdate_; }
  void setMenuUpdate(bool on) { menuUpdate_ = on; }
  bool MenuMerge() const { return menuMerge_; }
  void setMenuMerge(bool on) { menuMerge_ = on; }
  QStringList Skin3rd() const { return skin3rd_; }
  void setSkin3rd(const QStringList& lines) { skin3rd_ = lines; }
  QString SkinStore() const { return skinStore_; }
  void setSkinStore(const QString& store) { skinStore_ = store; }
  QString Version() const { return version_; }
  void setVersion(const QString& version) { version_ = version; }

 protected:
  // Frames a window on its way to the screen and marks the controls polished inside a frame.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // True for a top-level window or dialog, not yet framed, that this skin is to frame.
  bool IsSkinnableWindow(const QWidget* widget) const;
  // True when the widget or one of its parents within its window carries DisableTag.
  bool IsExcluded(const QWidget* widget) const;
  // Marks the window's controls and puts the window into a new frame.
  void Wrap(QWidget* window);
  void WrapShownWindows();
  void UnwrapAll();
  // Applies changed settings to the frames there are.
  void ApplySettingsToFrames();
  void MarkTree(QWidget* root) const;
  // Sets or clears the `skinned` mark that the style sheet's rules match, and re-polishes.
  void Mark(QWidget* widget) const;
  void ConfigureFrame(TSkinFrame* frame) const;

  bool active_ = false;
  TSkinFormtype formtype_ = sfMainform;
  TSkinControls controls_ = TSkinControls(0x7ffff);  // every kind but xcSystemMenu
  int disableTag_ = 99;
  TSkinOptions options_ = TSkinOptions(xoPreview | xoToolbarBK | xoCaptionButtonHint);
  bool menuUpdate_ = true;
  bool menuMerge_ = false;
  QStringList skin3rd_;
  QString skinStore_ = QStringLiteral("(Good)");
  QString version_ = QStringLiteral("5.60.03.29");
  QList<QPointer<TSkinFrame>> frames_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TSkinData::TSkinControls)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSkinData::TSkinOptions)
