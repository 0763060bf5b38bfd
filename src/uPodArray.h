#pragma once

#include <QtGlobal>
#include <cstring>
#include <type_traits>
#include <utility>

// Memory blocks for whole files. On Linux a large block is its own mapping: it grows by
// remapping its pages, never by copying them, and asks for transparent huge pages, since
// touching fresh 4 KiB pages one by one costs more than converting what they hold.
void *AllocateBlock(size_t Bytes);
void *ResizeBlock(void *Block, size_t OldBytes, size_t NewBytes); // keeps the contents
void FreeBlock(void *Block, size_t Bytes);

// A growable array of plain values in one such block.
template<typename T> class TPodArray
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    TPodArray() = default;
    TPodArray(const TPodArray &) = delete;
    TPodArray &operator=(const TPodArray &) = delete;
    TPodArray(TPodArray &&Other) noexcept { Swap(Other); }
    TPodArray &operator=(TPodArray &&Other) noexcept
    {
        TPodArray(std::move(Other)).Swap(*this);
        return *this;
    }
    ~TPodArray()
    {
        if (FData)
            FreeBlock(FData, Bytes(FCapacity));
    }

    T *Data() { return FData; }
    const T *Data() const { return FData; }
    qsizetype Size() const { return FSize; }
    qsizetype Capacity() const { return FCapacity; }
    T &operator[](qsizetype Index) { return FData[Index]; }
    const T &operator[](qsizetype Index) const { return FData[Index]; }
    T &Last() { return FData[FSize - 1]; }

    // Frees the memory, not just the values.
    void Clear() { TPodArray().Swap(*this); }

    void Reserve(qsizetype Capacity)
    {
        if (Capacity > FCapacity)
            Grow(Capacity);
    }
    void Resize(qsizetype Size)
    {
        Reserve(Size);
        FSize = Size;
    }
    void Append(T Item)
    {
        if (FSize == FCapacity)
            Grow(FSize + 1);
        FData[FSize++] = Item;
    }
    void Append(const T *Items, qsizetype Count)
    {
        if (Count == 0)
            return;
        if (FSize + Count > FCapacity)
            Grow(FSize + Count);
        std::memcpy(FData + FSize, Items, size_t(Count) * sizeof(T));
        FSize += Count;
    }

    void Swap(TPodArray &Other) noexcept
    {
        std::swap(FData, Other.FData);
        std::swap(FSize, Other.FSize);
        std::swap(FCapacity, Other.FCapacity);
    }

private:
    static size_t Bytes(qsizetype Count) { return size_t(Count) * sizeof(T); }

    void Grow(qsizetype MinCapacity)
    {
        const qsizetype Capacity = qMax(qMax(MinCapacity, 2 * FCapacity), qsizetype(64));
        FData = static_cast<T *>(FData ? ResizeBlock(FData, Bytes(FCapacity), Bytes(Capacity))
                                       : AllocateBlock(Bytes(Capacity)));
        FCapacity = Capacity;
    }

    T *FData = nullptr;
    qsizetype FSize = 0;
    qsizetype FCapacity = 0;
};
