#include "platform/ScratchBuffer.h"

#include "tests/support/InkoraFixture.h"

using platform::ScratchBuffer;

namespace {

class ScratchBufferTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        ScratchBuffer::releaseSpares();
    }
    void TearDown() override
    {
        ScratchBuffer::releaseSpares();
        InkoraFixture::TearDown();
    }
    // Where the pixels of a buffer of that size lie, once the buffer is gone.
    static const uchar *memoryFor(QSize size)
    {
        ScratchBuffer buffer(size);
        EXPECT_FALSE(buffer.image().isNull());
        return buffer.image().constBits();
    }
};

TEST_F(ScratchBufferTest, HandsOutClearedMemoryOfTheLastBufferThatFits)
{
    const uchar *first = nullptr;
    {
        ScratchBuffer buffer(QSize(300, 200));
        first = buffer.image().constBits();
        buffer.image().fill(Qt::red);
    }
    ScratchBuffer again(QSize(100, 100));
    EXPECT_EQ(again.image().constBits(), first);
    EXPECT_EQ(again.image().size(), QSize(100, 100));
    EXPECT_EQ(again.image().pixel(50, 50), 0u);
}

TEST_F(ScratchBufferTest, APictureThatGrowsKeepsOneSpareNotOnePerSize)
{
    // An area that grows a little each frame: the spare made for the bigger size is the one a smaller size gets
    // back, since the smaller spare gave way to it.
    memoryFor(QSize(100, 100));
    const uchar *grown = memoryFor(QSize(120, 120));
    EXPECT_EQ(memoryFor(QSize(100, 100)), grown);
}

TEST_F(ScratchBufferTest, BuffersInUseTogetherKeepTheirOwnSpares)
{
    const uchar *big = nullptr;
    const uchar *small = nullptr;
    {
        ScratchBuffer a(QSize(400, 400));
        ScratchBuffer b(QSize(50, 50));
        big = a.image().constBits();
        small = b.image().constBits();
    }
    ScratchBuffer a(QSize(400, 400));
    ScratchBuffer b(QSize(50, 50));
    EXPECT_EQ(a.image().constBits(), big);
    EXPECT_EQ(b.image().constBits(), small);
}

} // namespace
