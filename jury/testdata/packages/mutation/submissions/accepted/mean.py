n = int(input())
values = [int(v) for v in input().split()]
print(f"{sum(values) / n:.4f}")
