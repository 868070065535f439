#pragma once

#include "app/asyncmodel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <initializer_list>

// Runs the event loop until none of the models has work left.
inline void settle(std::initializer_list<const AsyncModel *> models)
{
    for (int round = 0; round < 1000; ++round) {
        const AsyncModel *busy = nullptr;
        for (const AsyncModel *model : models) {
            if (model->hasPendingWork())
                busy = model;
        }
        if (!busy)
            return;
        QSignalSpy finished(busy, &AsyncModel::workFinished);
        ASSERT_TRUE(finished.wait(10000)) << "posted work never finished";
    }
    FAIL() << "the models keep posting work";
}
