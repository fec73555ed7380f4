#pragma once

// A mapper into a fresh simulation of an initialised engine, with the texts of its errors.

#include "Scenes.h"
#include "kvo/AutoInit.h"
#include "kvovelmora/KvoVelmoraErrorFormatter.h"
#include "kvovelmora/VelmoraToKvoMapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvovelmora::test {

class MapperFixture : public ::testing::Test {
protected:
    static std::vector<std::string> errorsOf(const VelmoraToKvoMapper& reporting)
    {
        KvoVelmoraErrorFormatter formatter;
        std::vector<std::string> texts;
        for (const auto& error : reporting.getErrorReporter()->getErrors()) {
            texts.push_back(formatter.format(*error));
        }
        return texts;
    }

    std::vector<std::string> errors() const { return errorsOf(mapper); }

    kvo::AutoInit init;
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    Scenes scenes;
    VelmoraToKvoMapper mapper{simulation.get(), "model.velmora"};
};

} // namespace kvovelmora::test
