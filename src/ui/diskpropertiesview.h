#pragma once

#include <QDialog>

class AppViewModel;
class QGridLayout;

// The disk properties sheet: format, geometry and space of the open image.
class DiskPropertiesView : public QDialog
{
    Q_OBJECT

public:
    explicit DiskPropertiesView(const AppViewModel &app, QWidget *parent = nullptr);

    // The label and value texts of the grid, row by row.
    QList<QPair<QString, QString>> rows() const;

private:
    QGridLayout *m_grid;
};
