#pragma once

#include "app/AppDelegate.h"
#include "tests/support/InkoraFixture.h"
#include "tests/tools/ToolBarFixture.h"

#include <memory>

/// A delegate of the type a test chooses, with its default settings, and one more helper of the class under test
/// that works on it: the test's own, apart from the one the delegate holds.
template <class Helper, class Delegate = AppDelegate> class DelegateHelperFixture : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        m_delegate = std::make_unique<Delegate>();
        m_delegate->prepareUserDefaults();
        m_helper = std::make_unique<Helper>(*m_delegate);
    }
    void TearDown() override
    {
        m_helper.reset();
        m_delegate.reset();
        InkoraFixture::TearDown();
    }

    Delegate &delegate() { return *m_delegate; }
    Helper &helper() { return *m_helper; }

private:
    std::unique_ptr<Delegate> m_delegate;
    std::unique_ptr<Helper> m_helper;
};

/// A launched program with its overlay shown and its tool bar, and one more helper of the class under test that
/// works on its delegate. The pointer is over no canvas, which picks the first.
template <class Helper> class ShownHelperFixture : public ToolBarFixture
{
protected:
    void SetUp() override
    {
        ToolBarFixture::SetUp();
        launchAndShow();
        m_helper = std::make_unique<Helper>(delegate());
    }
    void TearDown() override
    {
        m_helper.reset();
        ToolBarFixture::TearDown();
    }

    Helper &helper() { return *m_helper; }

private:
    std::unique_ptr<Helper> m_helper;
};
