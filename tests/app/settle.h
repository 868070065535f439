/*
 * Runs the event loop until none of the given models has pending work. Each round waits up to ten
 * seconds for the last busy model's workFinished, then rechecks them all. The test fails after
 * 1000 rounds.
 */
#pragma once

#include "app/deferredworkmodel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <initializer_list>

// Runs the event loop until none of the models has work left.
inline void settle(std::initializer_list<const DeferredWorkModel *> models)
{
    for (int round = 0; round < 1000; ++round) {
        const DeferredWorkModel *busy = nullptr;
        for (const DeferredWorkModel *model : models) {
            if (model->hasPendingWork())
                busy = model;
        }
        if (!busy)
            return;
        QSignalSpy finished(busy, &DeferredWorkModel::workFinished);
        ASSERT_TRUE(finished.wait(10000)) << "posted work never finished";
    }
    FAIL() << "the models keep posting work";
}
