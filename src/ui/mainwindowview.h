#pragma once

#include <QMainWindow>

class AppCommands;
class AppViewModel;
class DiskPaneView;
class DiskPaneViewModel;
class LocalPaneView;
class LocalPaneViewModel;
class MainToolbar;
class PaneSplitter;
class PaneTransfer;
class QLabel;
class StatusBarView;
class WorkProgressDialog;

// The program's only window: toolbar, pane headers, the local pane and the image pane side by
// side, and the status bar. It owns the two pane models and the transfers between
// them, and answers the application's notifications.
class MainWindowView : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindowView(AppViewModel &app, QWidget *parent = nullptr);
    ~MainWindowView() override;

    LocalPaneViewModel &localVM() const { return *m_localVM; }
    DiskPaneViewModel &diskVM() const { return *m_diskVM; }
    PaneTransfer &transfer() const { return *m_transfer; }
    MainToolbar *toolbar() const { return m_toolbar; }
    AppCommands *commands() const { return m_commands; }
    LocalPaneView *localPane() const { return m_localPane; }
    DiskPaneView *diskPane() const { return m_diskPane; }
    PaneSplitter *splitter() const { return m_splitter; }
    StatusBarView *statusBarView() const { return m_statusBar; }
    QLabel *localHeader() const { return m_localHeader; }
    QLabel *diskHeader() const { return m_diskHeader; }
    WorkProgressDialog *progressDialog() const { return m_progressDialog; }

    // The image pane's title: the file name, with " ●" while there are unsaved changes, or
    // "Atari ST Disk Image" for a disk that was never saved.
    static QString headerTitle(const QString &diskSourcePath, bool isDirty);
    // "Local Linux Filesystem" on this host.
    static QString localHeaderTitle();

public slots:
    // The unsaved-changes question, then the new-disk sheet.
    void newDisk();
    void openDisk();
    // Saves in place; a disk without a file of its own goes to Save As.
    void save();
    void saveAs();
    void showProperties();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void updateTitles();
    void showErrorIfAsked();

    AppViewModel &m_app;
    LocalPaneViewModel *m_localVM;
    DiskPaneViewModel *m_diskVM;
    PaneTransfer *m_transfer;
    MainToolbar *m_toolbar;
    AppCommands *m_commands;
    PaneSplitter *m_splitter;
    QLabel *m_localHeader = nullptr;
    QLabel *m_diskHeader = nullptr;
    LocalPaneView *m_localPane;
    DiskPaneView *m_diskPane;
    StatusBarView *m_statusBar;
    WorkProgressDialog *m_progressDialog;
    bool m_showingError = false;
};
