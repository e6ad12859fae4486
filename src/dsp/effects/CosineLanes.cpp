#include "dsp/effects/CosineLanes.h"

#include "dsp/ProcessorFeatures.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
 #define ORVELLE_COSINE_LANES 1
#endif

namespace brcdsp
{
namespace
{
#if ORVELLE_COSINE_LANES
/*  glibc's double cos (its FMA build) by the size of |x| (the high word of its bits, k):
      k below 2^-27's                1;
      |x| below 0.85546875           the cosine steps on (x, 0);
      |x| below 2.4262638...         the sine steps on pi/2 - |x| taken as a + da (106 bits);
      |x| below 105414350            x reduced by pi/2 in four parts to a + da and the quadrant n,
                                     then the sine steps (n odd) or the cosine steps, negated
                                     where (n + 1) & 2.
    The cosine and sine steps round a to a multiple of 1/128 (by adding 'big'), take sin, its
    tail, cos and its tail of that point from a table, and add the Taylor terms of the rest; the
    sine steps of a below 0.126 take a Taylor polynomial of a alone. Each lane makes the same
    double operations in the same order, a fused multiply-add where that build has one and a
    product rounded on its own where it has none, so each lane rounds as the library does. The
    constants are the bits of its own. */
constexpr std::uint64_t bigBits = 0x42c8000000000000ULL;            // 1.5 * 2^45 (multiples of 1/128)
constexpr std::uint64_t sinPoly[2] { 0xbfc5555555555515ULL, 0x3f811110e829872fULL }; // sn3, sn5
constexpr std::uint64_t cosPoly[3] { 0x3fe0000000000000ULL, 0xbfa5555555555535ULL, 0x3f56c16bedd9e239ULL }; // cs2, cs4, cs6
constexpr std::uint64_t taylorPoly[5] { 0xbfc5555555555555ULL, 0x3f81111111110eceULL, 0xbf2a01a019db08b8ULL,
                                        0x3ec71de27b9a7ed9ULL, 0xbe5addffc2fcdf59ULL }; // s1 .. s5
constexpr std::uint64_t taylorBoundBits = 0x3fc020c49ba5e354ULL;   // 0.126
constexpr std::uint64_t halfPiBits[2] { 0x3ff921fb54442d18ULL, 0x3c91a62633145c07ULL }; // hp0, hp1
constexpr std::uint64_t twoOverPiBits = 0x3fe45f306dc9c883ULL;
constexpr std::uint64_t toIntBits = 0x4338000000000000ULL;          // 1.5 * 2^52
constexpr std::uint64_t halfPiParts[4] { 0x3ff921fb58000000ULL, 0xbe4dde973c000000ULL, 0xbc8cb3b398000000ULL,
                                         0xbacd747f23e32ed7ULL }; // mp1, mp2, pp3, pp4

// (sin, its tail, cos, its tail) of each multiple i / 128 from 0 to 109 / 128.
alignas (32) constexpr std::uint64_t sinCosTable[110 * 4] {
    0x0000000000000000ULL, 0x0000000000000000ULL, 0x3ff0000000000000ULL, 0x0000000000000000ULL,
    0x3f7fffeaaaaeeeefULL, 0xbc1e45e2ec67b77cULL, 0x3fefffc000155552ULL, 0x3c8f4a01a0196daeULL,
    0x3f8fffaaaaeeeed5ULL, 0xbc02ab639a9f0777ULL, 0x3fefff000155549fULL, 0x3c828a28a03a5ef3ULL,
    0x3f97ff7001033255ULL, 0x3bfefe2b51527336ULL, 0x3feffdc006bff7e6ULL, 0x3c8ae6dae86977bdULL,
    0x3f9ffeaaaeeee86fULL, 0xbc3cd406fb224ae2ULL, 0x3feffc00155527d3ULL, 0xbc83b54492d89b5bULL,
    0x3fa3feb2b12d45d5ULL, 0x3c34ec54203d1c11ULL, 0x3feff9c03414a7baULL, 0x3c6991f4be6c59bfULL,
    0x3fa7fdc01032fba9ULL, 0xbc4599bdf46e997aULL, 0x3feff7006bfdf99fULL, 0xbc78b3b560648d5fULL,
    0x3fabfc6d78586dacULL, 0x3c18e4fd03dbf236ULL, 0x3feff3c0c8103a31ULL, 0x3c74856dbddc0e66ULL,
    0x3faffaaaeeed4edbULL, 0xbc42d16d32684b69ULL, 0x3feff0015549f4d3ULL, 0x3c8328387b99426fULL,
    0x3fb1fc343d808befULL, 0xbc5f3d32e6f3be4fULL, 0x3fefebc222a8ef9fULL, 0x3c57934934f54c77ULL,
    0x3fb3facb12d1755bULL, 0xbc5921915299468cULL, 0x3fefe7034129ef6fULL, 0xbc6cbf4337c96f97ULL,
    0x3fb5f911fd10b737ULL, 0xbc50184f02be9102ULL, 0x3fefe1c4c3c873ebULL, 0xbc35a9c9057c4a02ULL,
    0x3fb7f701032550e4ULL, 0x3c3afc2d1800501aULL, 0x3fefdc06bf7e6b9bULL, 0x3c831902b535f8dbULL,
    0x3fb9f4902d55d1f9ULL, 0x3c52696d7eac1dc1ULL, 0x3fefd5c94b43e000ULL, 0xbc62e768cb4f92f9ULL,
    0x3fbbf1b78568391dULL, 0x3c5e91841dea4cc8ULL, 0x3fefcf0c800e99b1ULL, 0x3c6ea3d786d186acULL,
    0x3fbdee6f16c1cce6ULL, 0xbc450f8e2fb71673ULL, 0x3fefc7d078d1bc88ULL, 0x3c8075d2447db685ULL,
    0x3fbfeaaeee86ee36ULL, 0xbc4afcb2bcc6f03bULL, 0x3fefc015527d5bd3ULL, 0x3c8b68f35094efb8ULL,
    0x3fc0f3378ddd71d1ULL, 0x3c6d8468724f0f9eULL, 0x3fefb7db2bfe0695ULL, 0x3c821dadf4f65ab1ULL,
    0x3fc1f0d3d7afceafULL, 0xbc66ef95099769a5ULL, 0x3fefaf22263c4bd3ULL, 0xbc552ace133a2769ULL,
    0x3fc2ee285e4ab88fULL, 0xbc6e4d0f05dee058ULL, 0x3fefa5ea641c36f2ULL, 0x3c404da6ed17cc7cULL,
    0x3fc3eb312c5d66cbULL, 0x3c647d666b66cb91ULL, 0x3fef9c340a7cc428ULL, 0x3c8c5b6b063b7462ULL,
    0x3fc4e7ea4dc5f27bULL, 0x3c5949db2ac072fcULL, 0x3fef91ff40374d01ULL, 0xbc67d03f4d3a9e4cULL,
    0x3fc5e44fcfa126f3ULL, 0xbc66f443063f89b6ULL, 0x3fef874c2e1eecf6ULL, 0xbc8c6514e1332b16ULL,
    0x3fc6e05dc05a4d4cULL, 0xbbd32c5c8b81c940ULL, 0x3fef7c1afeffde24ULL, 0xbc78f55bc47540b1ULL,
    0x3fc7dc102fbaf2b5ULL, 0x3c45ab50e23c97c3ULL, 0x3fef706bdf9ece1cULL, 0xbc8698c80c36dcb4ULL,
    0x3fc8d7632efaa944ULL, 0xbc620fa262cbb953ULL, 0x3fef643efeb82acdULL, 0x3c76b00ac1fe28acULL,
    0x3fc9d252d0cec312ULL, 0x3c59c43d80b1137dULL, 0x3fef57948cff6797ULL, 0x3c6e3a0d3e03b1d5ULL,
    0x3fcaccdb297a0765ULL, 0xbc59883b57d6cdebULL, 0x3fef4a6cbd1e3a79ULL, 0x3c813df0edaebb57ULL,
    0x3fcbc6f84edc6199ULL, 0x3c69c1a56a7b0cabULL, 0x3fef3cc7c3b3d16eULL, 0xbc621a3ad28a3494ULL,
    0x3fccc0a6588289a3ULL, 0xbc6868d09bc87c6bULL, 0x3fef2ea5d753ffedULL, 0x3c8cc4215f56d583ULL,
    0x3fcdb9e15fb5a5d0ULL, 0xbc632e20d6cc6fc2ULL, 0x3fef20073086649fULL, 0x3c7b940416c1984bULL,
    0x3fceb2a57f8ae5a3ULL, 0xbc60be06af572cebULL, 0x3fef10ec09c5873bULL, 0x3c8d9072762c1283ULL,
    0x3fcfaaeed4f31577ULL, 0xbc615d88508e32b8ULL, 0x3fef01549f7deea1ULL, 0x3c8d3c1e99e5cafdULL,
    0x3fd0515cbf65155cULL, 0xbc79b8c29dfd8ec8ULL, 0x3feef141300d2f26ULL, 0xbc82aa1b08ded372ULL,
    0x3fd0cd00cef36436ULL, 0xbc79fb0a0c93e2b5ULL, 0x3feee0b1fbc0f11cULL, 0xbc4bfd2380bbc3b1ULL,
    0x3fd14861aa94ddebULL, 0xbc6be881b5b615a4ULL, 0x3feecfa744d5efa1ULL, 0xbc556d0a4af541d0ULL,
    0x3fd1c37d64c6b876ULL, 0x3c746076fe0dcff5ULL, 0x3feebe214f76efa8ULL, 0xbc802f9f12ba543eULL,
    0x3fd23e52111aaf36ULL, 0xbc74f080334eff18ULL, 0x3feeac2061bbaf4fULL, 0x3c62c1d53e94658dULL,
    0x3fd2b8ddc43eb49fULL, 0x3c61553899f2d807ULL, 0x3fee99a4c3a7cd83ULL, 0xbc82264b1bc53ce8ULL,
    0x3fd3331e94049f87ULL, 0x3c7e0cb6b40c302cULL, 0x3fee86aebf29a9edULL, 0x3c89397afdbb58a7ULL,
    0x3fd3ad129769d3d8ULL, 0x3c003d5504878398ULL, 0x3fee733ea0193d40ULL, 0xbc86428b3546ce13ULL,
    0x3fd426b7e69ee697ULL, 0xbc7f09c75705c59fULL, 0x3fee5f54b436e9d0ULL, 0x3c87eb0fd02fc8bcULL,
    0x3fd4a00c9b0f3d20ULL, 0x3c7823ba6bb08eadULL, 0x3fee4af14b2a449cULL, 0xbc868ca02e8a6833ULL,
    0x3fd5190ecf68a77aULL, 0x3c7b357155eef0f3ULL, 0x3fee3614b680d6a5ULL, 0xbc727793aa015237ULL,
    0x3fd591bc9fa2f597ULL, 0x3c67c74bac3fe0cbULL, 0x3fee20bf49acd6c1ULL, 0xbc5660aec7ef636cULL,
    0x3fd60a1429078775ULL, 0x3c5b1fd80ba89133ULL, 0x3fee0af15a03dbceULL, 0x3c5fe8e702771ae6ULL,
    0x3fd682138a38d7f7ULL, 0xbc7d889202444aadULL, 0x3fedf4ab3ebd875eULL, 0xbc8e2d8a7e6736c4ULL,
    0x3fd6f9b8e33a0255ULL, 0x3c742bc14ee9da0dULL, 0x3feddded50f228d6ULL, 0xbc6e80c8d42ba2bfULL,
    0x3fd7710255764214ULL, 0xbc66ead7314bb6ceULL, 0x3fedc6b7eb995912ULL, 0x3c54b364776dcd35ULL,
    0x3fd7e7ee03c86d4eULL, 0xbc7b63bcdabf5af2ULL, 0x3fedaf0b6b888e83ULL, 0x3c8a249e2b5e5ceaULL,
    0x3fd85e7a12826949ULL, 0x3c78a40e9b5face0ULL, 0x3fed96e82f71a9dcULL, 0x3c8ff61bd5d2039dULL,
    0x3fd8d4a4a774992fULL, 0x3c744a02ea766326ULL, 0x3fed7e4e97e17b4aULL, 0xbc63b770352bed94ULL,
    0x3fd94a6be9f546c5ULL, 0xbc769ce13e683f58ULL, 0x3fed653f073e4040ULL, 0xbc876236434bec37ULL,
    0x3fd9bfce02e80510ULL, 0x3c709e39a320b0a4ULL, 0x3fed4bb9e1c619e0ULL, 0x3c8f34bb77858f61ULL,
    0x3fda34c91cc50ccaULL, 0xbc5a310e3b50cecdULL, 0x3fed31bf8d8d7c06ULL, 0x3c7e60dd3089cbddULL,
    0x3fdaa95b63a09277ULL, 0xbc66293eb13c0381ULL, 0x3fed1750727d94f0ULL, 0x3c80d52b1ec1a48eULL,
    0x3fdb1d8305321617ULL, 0xbc7ae242cb99f519ULL, 0x3fecfc6cfa52ad9fULL, 0x3c88b5b5508f2a0dULL,
    0x3fdb913e30dbac43ULL, 0xbc7e38ad2f6c3ff1ULL, 0x3fece115909a82e5ULL, 0x3c81f139bb31109aULL,
    0x3fdc048b17b140a3ULL, 0x3c619fe6757e9fa7ULL, 0x3fecc54aa2b2972eULL, 0x3c64ee162ba83a98ULL,
    0x3fdc7767ec7fd19eULL, 0xbc5eb14d1a3d5826ULL, 0x3feca90c9fc67d0bULL, 0xbc646a81485e3462ULL,
    0x3fdce9d2e3d4a51fULL, 0xbc62fc8a12dae298ULL, 0x3fec8c5bf8ce1a84ULL, 0x3c7ab3d1a1590123ULL,
    0x3fdd5bca34047661ULL, 0x3c728a44a75fc29cULL, 0x3fec6f39208be53bULL, 0xbc8741dbfbaadb42ULL,
    0x3fddcd4c15329c9aULL, 0x3c70d4c6e171fd9aULL, 0x3fec51a48b8b175eULL, 0xbc61bbb43b9aa880ULL,
    0x3fde3e56c1582a69ULL, 0xbc50a4821099f88fULL, 0x3fec339eb01ddd81ULL, 0xbc8caaf5ee82c5c0ULL,
    0x3fdeaee8744b05f0ULL, 0xbc5789b43c9b027dULL, 0x3fec1528065b7d50ULL, 0xbc8892111312e828ULL,
    0x3fdf1eff6bc4f97bULL, 0x3c717212f8a7525cULL, 0x3febf641081e7536ULL, 0x3c8b7bd71628a9a1ULL,
    0x3fdf8e99e76abc97ULL, 0x3c59d950af2d00a3ULL, 0x3febd6ea310294f5ULL, 0x3c731bbcc88c109dULL,
    0x3fdffdb628d2f57aULL, 0x3c6f4a992e905b6aULL, 0x3febb723fe630f32ULL, 0x3c772bd2452d0a39ULL,
    0x3fe0362939c69955ULL, 0xbc82d8cd78397b01ULL, 0x3feb96eeef58840eULL, 0x3c545a3cc78fade0ULL,
    0x3fe06d3686946e5bULL, 0x3c83f5ae4538ff1bULL, 0x3feb764b84b704c2ULL, 0xbc8f5848c21b389bULL,
    0x3fe0a4021e9e1001ULL, 0xbc86f643a13914f6ULL, 0x3feb553a410c104eULL, 0x3c58ff7947027a16ULL,
    0x3fe0da8b26b5672eULL, 0xbc8a58def0bee909ULL, 0x3feb33bba89c8948ULL, 0x3c8ea6a51d1f6ca9ULL,
    0x3fe110d0c4b69c3bULL, 0x3c8d918998809981ULL, 0x3feb11d04162a4c6ULL, 0x3c71dd561efbc0c2ULL,
    0x3fe146d21f8b7f82ULL, 0x3c7bf9535e2739a8ULL, 0x3feaef78930bd275ULL, 0xbc7f836279746f94ULL,
    0x3fe17c8e5f2eedb0ULL, 0x3c635e57102e2488ULL, 0x3feaccb526f69de5ULL, 0x3c88fb6a8dd6b6ccULL,
    0x3fe1b204acb02fddULL, 0xbc5f190c70cbb5ffULL, 0x3feaa98688308913ULL, 0xbc0b83d607cd5070ULL,
    0x3fe1e7343236574cULL, 0x3c722a3fa4f41d5aULL, 0x3fea85ed4373e02dULL, 0x3c69be06385ec792ULL,
    0x3fe21c1c1b0394cfULL, 0x3c5e5b324b23aa31ULL, 0x3fea61e9e72586afULL, 0x3c858330e2fd453fULL,
    0x3fe250bb93788bbbULL, 0x3c7ea3d02457bcceULL, 0x3fea3d7d0352bdcfULL, 0xbc868dbaeca19669ULL,
    0x3fe28511c917a067ULL, 0xbc801df1d9a16b70ULL, 0x3fea18a729aee445ULL, 0x3c395e25736c0358ULL,
    0x3fe2b91dea88421eULL, 0xbc8fa371db216ab0ULL, 0x3fe9f368ed912f85ULL, 0xbc81d200c5791606ULL,
    0x3fe2ecdf279a3082ULL, 0x3c8d3557e0e7e37eULL, 0x3fe9cdc2e3f25e5cULL, 0x3c83f99112993f62ULL,
    0x3fe32054b148bc4fULL, 0x3c8f6b42095a135bULL, 0x3fe9a7b5a36a6514ULL, 0x3c8722cfcc9fa7a9ULL,
    0x3fe3537db9be0367ULL, 0x3c6b327e7af040f0ULL, 0x3fe98141c42e1310ULL, 0x3c8d1ff80488f08dULL,
    0x3fe386597456282bULL, 0xbc710fada93b07a8ULL, 0x3fe95a67e00cb1fdULL, 0xbc80befda21f862dULL,
    0x3fe3b8e715a2840aULL, 0xbc797653a7d2f07bULL, 0x3fe93328926d9e92ULL, 0xbc8bb77003600cdaULL,
    0x3fe3eb25d36cd53aULL, 0xbc5be570e1570fc0ULL, 0x3fe90b84784ddaf7ULL, 0xbc70feb10ab93b87ULL,
    0x3fe41d14e4ba6790ULL, 0x3c84608fd287ecf5ULL, 0x3fe8e37c303d9ad1ULL, 0xbc6463a4b53d4bf8ULL,
    0x3fe44eb381cf386bULL, 0xbc83ed6c1e6a5505ULL, 0x3fe8bb105a5dc900ULL, 0x3c8863e03e9474c1ULL,
    0x3fe48000e431159fULL, 0xbc8b194a7463ed10ULL, 0x3fe89241985d871fULL, 0x3c8c48d9c413ed84ULL,
    0x3fe4b0fc46aab761ULL, 0x3c20da05738cc59aULL, 0x3fe869108d77a6c6ULL, 0x3c7338ffe2bfe9ddULL,
    0x3fe4e1a4e54ed51bULL, 0xbc8a492f89b7c76aULL, 0x3fe83f7dde701ca0ULL, 0xbc4152cf609bc6e8ULL,
    0x3fe511f9fd7b351cULL, 0xbc85c0e861c48831ULL, 0x3fe8158a31916d5dULL, 0xbc6de8b90b8228deULL,
    0x3fe541facddbb724ULL, 0x3c7232c28520d391ULL, 0x3fe7eb362eaa1488ULL, 0x3c5a1d65a4a5959fULL,
    0x3fe571a6966d59b3ULL, 0x3c5c843b4d0fb198ULL, 0x3fe7c0827f09e54fULL, 0xbc6c73d6d72aee68ULL,
    0x3fe5a0fc98813a12ULL, 0xbc8d82e2b7d4227bULL, 0x3fe7956fcd7f6543ULL, 0xbc8ab276e9d45ae4ULL,
    0x3fe5cffc16bf8f0dULL, 0x3c896cb370eb578aULL, 0x3fe769fec655211fULL, 0xbc6827d5cf8c68c5ULL,
    0x3fe5fea4552a9e57ULL, 0x3c80b6cef7ee20b7ULL, 0x3fe73e30174efba1ULL, 0xbc65d3ae3d94ad5fULL,
    0x3fe62cf49921ac79ULL, 0xbc8edd9855b6241aULL, 0x3fe712046fa77678ULL, 0x3c8425b0a5029c81ULL,
    0x3fe65aec2963e755ULL, 0x3c8126f96b71053cULL, 0x3fe6e57c800cf55eULL, 0x3c860286dedbd0a6ULL,
    0x3fe6888a4e134b2fULL, 0xbc86b7d37644d5e6ULL, 0x3fe6b898fa9efb5dULL, 0x3c715ac786ccf4b2ULL,
    0x3fe6b5ce50b7821aULL, 0xbc65d5158f702e0fULL, 0x3fe68b5a92eb6253ULL, 0xbc89a91ad985f89cULL,
    0x3fe6e2b77c40bde1ULL, 0xbc70e729857fad53ULL, 0x3fe65dc1fdeb8cbaULL, 0xbc597c1b47337c77ULL,
    0x3fe70f451d0a8c40ULL, 0x3c697ede3885770dULL, 0x3fe62fcff20191c7ULL, 0x3c6d9143895756efULL,
    0x3fe73b7680dea578ULL, 0xbc72248306dc12a2ULL, 0x3fe6018526f563dfULL, 0x3c846ca5e0e432d0ULL,
    0x3fe7674af6f7b524ULL, 0x3c7e9d3f94ac84a8ULL, 0x3fe5d2e255f1f17aULL, 0x3c80314104c8892bULL,
    0x3fe792c1d0041d52ULL, 0xbc8abf05eeb354ebULL, 0x3fe5a3e839824077ULL, 0x3c8428aa2759be62ULL,
    0x3fe7bdda5e28b3c2ULL, 0x3c4ad1197ccd0393ULL, 0x3fe574978d8e83f2ULL, 0x3c8f4714af282d23ULL,
    0x3fe7e893f5037959ULL, 0x3c80eefbaa650c4cULL, 0x3fe544f10f592ca5ULL, 0xbc8e7ae8e6c7a62fULL,
    0x3fe812ede9ae4ba4ULL, 0xbc87830adf402ddaULL, 0x3fe514f57d7bf3daULL, 0x3c747a108073c259ULL,
};

double bitsToDouble (std::uint64_t bits) noexcept
{
    double d;
    std::memcpy (&d, &bits, sizeof d);
    return d;
}

enum class Steps
{
    cosine,
    sine,
    mixed
};

/** The cosine or sine steps on each lane's a + da (isSine says which where they are mixed),
    before the quadrant's sign. */
template <Steps steps>
__attribute__ ((target ("avx2,fma"))) inline __m256d tableSteps (__m256d a, __m256d da, __m256d isSine) noexcept
{
    const __m256d signBit = _mm256_set1_pd (-0.0), zero = _mm256_setzero_pd();
    const __m256d big = _mm256_set1_pd (bitsToDouble (bigBits));
    const __m256d sn3 = _mm256_set1_pd (bitsToDouble (sinPoly[0])), sn5 = _mm256_set1_pd (bitsToDouble (sinPoly[1]));
    const __m256d cs2 = _mm256_set1_pd (bitsToDouble (cosPoly[0])), cs4 = _mm256_set1_pd (bitsToDouble (cosPoly[1]));
    const __m256d cs6 = _mm256_set1_pd (bitsToDouble (cosPoly[2]));
    constexpr bool anyCosine = steps != Steps::sine, anySine = steps != Steps::cosine;

    // The nearest multiple of 1/128 (u's low bits) and the rest; the cosine steps take da into
    // the rest (negated for a below 0), the sine steps beside it (negated for a of 0 or below).
    const __m256d absA = _mm256_andnot_pd (signBit, a);
    const __m256d u = _mm256_add_pd (absA, big);
    const __m256d x0 = _mm256_sub_pd (absA, _mm256_sub_pd (u, big));
    const __m256d negDa = _mm256_xor_pd (da, signBit);
    __m256d x = x0, dxSine = da;

    if constexpr (anyCosine)
    {
        const __m256d dxCosine = _mm256_blendv_pd (da, negDa, _mm256_cmp_pd (a, zero, _CMP_LT_OQ));
        x = steps == Steps::cosine ? _mm256_add_pd (x0, dxCosine) : _mm256_blendv_pd (_mm256_add_pd (x0, dxCosine), x0, isSine);
    }
    if constexpr (anySine)
        dxSine = _mm256_blendv_pd (da, negDa, _mm256_cmp_pd (a, zero, _CMP_LE_OQ));

    const __m256d xx = _mm256_mul_pd (x, x);
    const __m256d sinTerms = _mm256_fmadd_pd (xx, sn5, sn3);
    const __m256d x3 = _mm256_mul_pd (x, xx);
    const __m256d cosTerms = _mm256_mul_pd (xx, _mm256_fmadd_pd (xx, _mm256_fmadd_pd (xx, cs6, cs4), cs2));

    // cos: cs + (((ccs - s ssn) - c cs) - s sn); sin: sn + (((ssn + s ccs) - c sn) + s cs): one
    // form with the table's entries swapped and s negated for the cosine.
    __m256d sigma, c;

    if constexpr (steps == Steps::cosine)
    {
        sigma = _mm256_xor_pd (_mm256_fmadd_pd (x3, sinTerms, x), signBit);
        c = cosTerms;
    }
    else if constexpr (steps == Steps::sine)
    {
        sigma = _mm256_add_pd (x, _mm256_fmadd_pd (x3, sinTerms, dxSine));
        c = _mm256_fmadd_pd (x, dxSine, cosTerms);
    }
    else
    {
        sigma = _mm256_blendv_pd (_mm256_xor_pd (_mm256_fmadd_pd (x3, sinTerms, x), signBit),
                                  _mm256_add_pd (x, _mm256_fmadd_pd (x3, sinTerms, dxSine)), isSine);
        c = _mm256_blendv_pd (cosTerms, _mm256_fmadd_pd (x, dxSine, cosTerms), isSine);
    }

    // Each lane's four entries by one load, turned into a vector of each entry.
    alignas (32) std::int64_t rows[4];
    _mm256_store_si256 (reinterpret_cast<__m256i*> (rows), _mm256_and_si256 (_mm256_castpd_si256 (u), _mm256_set1_epi64x (0xff)));
    const auto* table = reinterpret_cast<const double*> (sinCosTable);
    const __m256d r0 = _mm256_load_pd (table + 4 * rows[0]), r1 = _mm256_load_pd (table + 4 * rows[1]);
    const __m256d r2 = _mm256_load_pd (table + 4 * rows[2]), r3 = _mm256_load_pd (table + 4 * rows[3]);
    const __m256d t01 = _mm256_unpacklo_pd (r0, r1), u01 = _mm256_unpackhi_pd (r0, r1);
    const __m256d t23 = _mm256_unpacklo_pd (r2, r3), u23 = _mm256_unpackhi_pd (r2, r3);
    const __m256d sn = _mm256_permute2f128_pd (t01, t23, 0x20), cs = _mm256_permute2f128_pd (t01, t23, 0x31);
    const __m256d ssn = _mm256_permute2f128_pd (u01, u23, 0x20), ccs = _mm256_permute2f128_pd (u01, u23, 0x31);
    __m256d entryA = cs, entryB = sn, entryE = ssn, entryF = ccs;

    if constexpr (steps == Steps::sine)
    {
        entryA = sn;
        entryB = cs;
        entryE = ccs;
        entryF = ssn;
    }
    else if constexpr (steps == Steps::mixed)
    {
        entryA = _mm256_blendv_pd (cs, sn, isSine);
        entryB = _mm256_blendv_pd (sn, cs, isSine);
        entryE = _mm256_blendv_pd (ssn, ccs, isSine);
        entryF = _mm256_blendv_pd (ccs, ssn, isSine);
    }

    const __m256d correction = _mm256_fmadd_pd (sigma, entryB, _mm256_fnmadd_pd (c, entryA, _mm256_fmadd_pd (sigma, entryE, entryF)));
    __m256d result = _mm256_add_pd (entryA, correction);

    if constexpr (anySine)
    {
        const __m256d signed_ = _mm256_or_pd (_mm256_andnot_pd (signBit, result), _mm256_and_pd (signBit, a));
        result = steps == Steps::sine ? signed_ : _mm256_blendv_pd (result, signed_, isSine);

        // The sine of an a below 0.126: a Taylor polynomial of a with da.
        const __m256d taylor = _mm256_and_pd (isSine, _mm256_cmp_pd (absA, _mm256_set1_pd (bitsToDouble (taylorBoundBits)), _CMP_LT_OQ));

        if (_mm256_movemask_pd (taylor) != 0)
        {
            const __m256d aa = _mm256_mul_pd (a, a);
            __m256d p = _mm256_fmadd_pd (aa, _mm256_set1_pd (bitsToDouble (taylorPoly[4])), _mm256_set1_pd (bitsToDouble (taylorPoly[3])));
            p = _mm256_fmadd_pd (aa, p, _mm256_set1_pd (bitsToDouble (taylorPoly[2])));
            p = _mm256_fmadd_pd (aa, p, _mm256_set1_pd (bitsToDouble (taylorPoly[1])));
            p = _mm256_fmadd_pd (aa, p, _mm256_set1_pd (bitsToDouble (taylorPoly[0])));
            const __m256d tail = _mm256_fmadd_pd (aa, _mm256_fmsub_pd (p, a, _mm256_mul_pd (da, cs2)), da);
            result = _mm256_blendv_pd (result, _mm256_add_pd (a, tail), taylor);
        }
    }

    return result;
}

/** Four arguments whose sizes lie below 105414350 (anything else is the caller's). A vector
    whose lanes all take one road (as the detune's four neighbouring samples of a channel do but
    near an edge) leaves the others' steps out. */
__attribute__ ((target ("avx2,fma"), always_inline)) inline __m256d cosinesOfFour (__m256d v) noexcept
{
    const __m256d signBit = _mm256_set1_pd (-0.0), zero = _mm256_setzero_pd();
    const __m256i one64 = _mm256_set1_epi64x (1), two64 = _mm256_set1_epi64x (2);

    const __m256d magnitude = _mm256_andnot_pd (signBit, v);
    const __m256i k = _mm256_srli_epi64 (_mm256_castpd_si256 (magnitude), 32);
    const __m256d notTiny = _mm256_castsi256_pd (_mm256_cmpgt_epi64 (k, _mm256_set1_epi64x (0x3e3fffff)));
    const __m256d pastCosine = _mm256_castsi256_pd (_mm256_cmpgt_epi64 (k, _mm256_set1_epi64x (0x3feb5fff)));
    const __m256d reduced = _mm256_castsi256_pd (_mm256_cmpgt_epi64 (k, _mm256_set1_epi64x (0x400368fc)));
    const int reducedLanes = _mm256_movemask_pd (reduced);

    // Up to 2.4262638...: x itself, then pi/2 - |x| as a + da.
    __m256d a = v, da = zero, isSine = pastCosine, negated = zero;

    if (reducedLanes != 0xf)
    {
        const __m256d hp0 = _mm256_set1_pd (bitsToDouble (halfPiBits[0])), hp1 = _mm256_set1_pd (bitsToDouble (halfPiBits[1]));
        const __m256d y = _mm256_sub_pd (hp0, magnitude);
        const __m256d aNear = _mm256_add_pd (y, hp1);
        const __m256d daNear = _mm256_add_pd (_mm256_sub_pd (y, aNear), hp1);
        a = _mm256_blendv_pd (v, aNear, pastCosine);
        da = _mm256_blendv_pd (zero, daNear, pastCosine);
    }

    // Beyond: x less n pi/2 in four parts, the first product and sum fused.
    if (reducedLanes != 0)
    {
        const __m256d toInt = _mm256_set1_pd (bitsToDouble (toIntBits));
        const __m256d t = _mm256_fmadd_pd (v, _mm256_set1_pd (bitsToDouble (twoOverPiBits)), toInt);
        const __m256d xn = _mm256_sub_pd (t, toInt);
        const __m256d pp3 = _mm256_set1_pd (bitsToDouble (halfPiParts[2])), pp4 = _mm256_set1_pd (bitsToDouble (halfPiParts[3]));
        __m256d rest = _mm256_fnmadd_pd (xn, _mm256_set1_pd (bitsToDouble (halfPiParts[0])), v);
        rest = _mm256_fnmadd_pd (xn, _mm256_set1_pd (bitsToDouble (halfPiParts[1])), rest);
        const __m256d t2 = _mm256_fnmadd_pd (xn, pp3, rest);
        __m256d db = _mm256_fnmadd_pd (xn, pp3, _mm256_sub_pd (rest, t2));
        const __m256d b = _mm256_fnmadd_pd (xn, pp4, t2);
        db = _mm256_add_pd (db, _mm256_fnmadd_pd (xn, pp4, _mm256_sub_pd (t2, b)));
        const __m256i n = _mm256_and_si256 (_mm256_castpd_si256 (t), _mm256_set1_epi64x (3));
        const __m256d nOdd = _mm256_castsi256_pd (_mm256_cmpeq_epi64 (_mm256_and_si256 (n, one64), one64));
        negated = _mm256_and_pd (reduced,
                                 _mm256_castsi256_pd (_mm256_cmpeq_epi64 (_mm256_and_si256 (_mm256_add_epi64 (n, one64), two64), two64)));
        a = _mm256_blendv_pd (a, b, reduced);
        da = _mm256_blendv_pd (da, db, reduced);
        isSine = _mm256_or_pd (_mm256_andnot_pd (reduced, pastCosine), _mm256_and_pd (reduced, nOdd));
    }

    const int sineLanes = _mm256_movemask_pd (isSine);
    __m256d result = sineLanes == 0     ? tableSteps<Steps::cosine> (a, da, isSine)
                     : sineLanes == 0xf ? tableSteps<Steps::sine> (a, da, isSine)
                                        : tableSteps<Steps::mixed> (a, da, isSine);

    result = _mm256_xor_pd (result, _mm256_and_pd (negated, signBit));
    return _mm256_blendv_pd (_mm256_set1_pd (1.0), result, notTiny);
}

/** Whether every lane of v lies within the lanes' range (below 105414350 in size, finite). */
__attribute__ ((target ("avx2,fma"))) inline bool withinTheLanes (__m256d v) noexcept
{
    const __m256i k = _mm256_srli_epi64 (_mm256_castpd_si256 (_mm256_andnot_pd (_mm256_set1_pd (-0.0), v)), 32);
    return _mm256_testz_si256 (_mm256_cmpgt_epi64 (k, _mm256_set1_epi64x (0x419921fa)), _mm256_set1_epi64x (-1)) != 0;
}

__attribute__ ((target ("avx2,fma"))) void cosinesInLanes (const double* arguments, double* cosines, int count) noexcept
{
    int i = 0;

    for (; i + 4 <= count; i += 4)
    {
        const __m256d v = _mm256_loadu_pd (arguments + i);

        if (withinTheLanes (v))
            _mm256_storeu_pd (cosines + i, cosinesOfFour (v));
        else
            for (int j = i; j < i + 4; ++j)
                cosines[j] = std::cos (arguments[j]);
    }

    if (i < count)
    {
        // The last one to three arguments in a vector of their own, padded with zeros.
        alignas (32) double lanes[4] { 0.0, 0.0, 0.0, 0.0 };
        for (int j = i; j < count; ++j)
            lanes[j - i] = arguments[j];

        const __m256d v = _mm256_load_pd (lanes);

        if (withinTheLanes (v))
        {
            _mm256_store_pd (lanes, cosinesOfFour (v));
            for (int j = i; j < count; ++j)
                cosines[j] = lanes[j - i];
        }
        else
            for (int j = i; j < count; ++j)
                cosines[j] = std::cos (arguments[j]);
    }
}

/** The lanes against std::cos when the library loads: arguments spread over [-8, 8] and the
    neighbours of each branch's edge (the sizes where the steps change, the quadrants' edges and
    the edges of the sine's Taylor range around each multiple of pi/2), so that a C library
    whose steps differ turns the lanes off. */
bool lanesGiveTheLibrarysCosines() noexcept
{
    std::vector<double> arguments;
    arguments.reserve (24000);
    std::mt19937_64 random (0x636f73u);
    std::uniform_real_distribution<double> spread (-8.0, 8.0);

    for (int k = 0; k < 16000; ++k)
        arguments.push_back (spread (random));

    std::vector<double> edges { 0x1p-27, 0.85546875, bitsToDouble (0x400368fd00000000ULL) };
    const double halfPi = bitsToDouble (halfPiBits[0]);

    for (int m = 1; m <= 5; ++m)
    {
        edges.push_back ((m - 0.5) * halfPi);
        edges.push_back (m * halfPi - 0.126);
        edges.push_back (m * halfPi + 0.126);
    }

    for (const double e : edges)
    {
        double below = e, above = e;

        for (int step = 0; step < 8; ++step)
        {
            below = std::nextafter (below, 0.0);
            above = std::nextafter (above, 10.0);

            for (const double v : { below, above, -below, -above })
                arguments.push_back (v);
        }
    }

    std::vector<double> cosines (arguments.size());
    cosinesInLanes (arguments.data(), cosines.data(), (int) arguments.size());

    for (size_t k = 0; k < arguments.size(); ++k)
    {
        const double expected = std::cos (arguments[k]);

        if (std::memcmp (&expected, &cosines[k], sizeof (double)) != 0)
            return false;
    }

    return true;
}

// Known when the library loads, so that the audio thread only reads it.
const bool lanesAvailable = processorHasAvx2AndFma() && lanesGiveTheLibrarysCosines();
#endif
} // namespace

bool cosinesRunInLanes() noexcept
{
#if ORVELLE_COSINE_LANES
    return lanesAvailable;
#else
    return false;
#endif
}

void cosinesOf (const double* arguments, double* cosines, int count) noexcept
{
#if ORVELLE_COSINE_LANES
    if (lanesAvailable)
    {
        cosinesInLanes (arguments, cosines, count);
        return;
    }
#endif

    for (int i = 0; i < count; ++i)
        cosines[i] = std::cos (arguments[i]);
}
} // namespace brcdsp
