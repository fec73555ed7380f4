#pragma once

// A mapper into a fresh simulation of an initialised engine, with the texts of its errors.

#include "Scenes.h"
#include "kvo/AutoInit.h"
#include "kvoBullet/BulletBackend.h"
#include "kvovelmora/KvoVelmoraErrorFormatter.h"
#include "kvovelmora/VelmoraToKvoMapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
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

    // Maps `root` into `stepped` by a mapper of its own, expecting no error, and has the
    // simulation step by the physics backend at `step`.
    static kvoSDK::AssemblyRef mapForStepping(kvoSDK::Simulation& stepped,
                                              const std::shared_ptr<velmora::Core::Object>& root,
                                              double step)
    {
        VelmoraToKvoMapper own{&stepped, "model.velmora"};
        auto assembly = own.mapObject(root);
        EXPECT_EQ(errorsOf(own), std::vector<std::string>{});
        stepped.add(assembly.get());
        stepped.setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
        stepped.setTimeStep(step);
        return assembly;
    }

    // mapCarts of the `members` of each row of a table.
    template <typename Rows>
    kvoSDK::AssemblyRef mapCartRows(VelmoraToKvoMapper& own, const Rows& rows,
                                    std::vector<std::vector<std::string>>& errorsByCart)
    {
        std::vector<std::string> members;
        for (const auto& row : rows) {
            members.push_back(row.members);
        }
        return mapCarts(own, members, errorsByCart);
    }

    // One load for a table of bodies: a body `cart<i>` of the model `Cart<i>` made of
    // members[i] (of no members when empty) in one scene, mapped by `own`. `errorsByCart[i]`
    // gets the errors that stand in Cart<i> or at cart<i>, without their positions.
    kvoSDK::AssemblyRef mapCarts(VelmoraToKvoMapper& own, const std::vector<std::string>& members,
                                 std::vector<std::vector<std::string>>& errorsByCart)
    {
        std::string text;
        std::vector<std::size_t> cartOfLine{members.size()}; // Lines count from 1.
        const auto add = [&](const std::string& lines, std::size_t cart) {
            text += lines;
            cartOfLine.insert(
                cartOfLine.end(),
                static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n')), cart);
        };
        for (std::size_t i = 0; i < members.size(); ++i) {
            add("Cart" + std::to_string(i) + " is Physics3D.Bodies.RigidBody" +
                    (members[i].empty() ? "\n" : ":\n" + members[i]) + "\n",
                i);
        }
        add("Scene is Physics3D.System:\n", members.size());
        for (std::size_t i = 0; i < members.size(); ++i) {
            add("    cart" + std::to_string(i) + " is Cart" + std::to_string(i) + "\n", i);
        }
        const auto assembly = own.mapObject(scenes.load(text));
        errorsByCart.assign(members.size(), {});
        for (const auto& error : errorsOf(own)) {
            // "source:line:column message"
            const auto position = error.find(':');
            const auto line = std::stoul(error.substr(position + 1));
            const std::size_t cart = line < cartOfLine.size() ? cartOfLine[line] : members.size();
            EXPECT_LT(cart, members.size()) << error;
            if (cart < members.size()) {
                errorsByCart[cart].push_back(error.substr(error.find(' ', position) + 1));
            }
        }
        return assembly;
    }

    kvo::AutoInit init;
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    Scenes scenes;
    VelmoraToKvoMapper mapper{simulation.get(), "model.velmora"};
};

} // namespace kvovelmora::test
