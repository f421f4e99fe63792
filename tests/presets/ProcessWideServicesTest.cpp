/*
 * Holds two instance references at once and registers services under them, to show that deletion
 * waits for the last reference and then runs newest first. A deleter pushes its number into a
 * shared vector, which records both the moment and the order.
 */
#include "presets/ProcessWideServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
TEST (ProcessWideServices, DeletesEveryServiceNewestFirstWhenTheLastInstanceGoes)
{
    std::vector<int> deleted;

    {
        auto first = std::make_unique<ProcessWideServices::InstanceReference>();
        ProcessWideServices::registerService ([&] { deleted.push_back (1); });

        {
            // Its end leaves one reference alive, so services 1 and 2 must survive this scope.
            ProcessWideServices::InstanceReference second;
            ProcessWideServices::registerService ([&] { deleted.push_back (2); });
            EXPECT_EQ (ProcessWideServices::getNumLiveInstances(), 2);
        }

        EXPECT_TRUE (deleted.empty());
        ProcessWideServices::registerService ([&] { deleted.push_back (3); });
    }

    EXPECT_EQ (deleted, (std::vector<int> { 3, 2, 1 }));
    EXPECT_EQ (ProcessWideServices::getNumLiveInstances(), 0);

    // A later generation starts with nothing registered.
    deleted.clear();
    { ProcessWideServices::InstanceReference later; }
    EXPECT_TRUE (deleted.empty());
}
} // namespace
